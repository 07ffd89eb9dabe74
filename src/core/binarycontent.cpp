#include "core/binarycontent.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/charset.h"

namespace scrivlet {

bool looksBinary(std::string_view firstBlock)
{
    // A byte-order mark says what the bytes are: UTF-16 text is half NULs.
    if (charsetFromByteOrderMark(firstBlock))
        return false;
    return firstBlock.substr(0, BinaryProbeBytes).find('\0') != std::string_view::npos;
}

bool fileLooksBinary(const std::string& path)
{
    // Opened without waiting, so that a FIFO's open does not block for a writer; only a regular file
    // is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    bool binary = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char block[BinaryProbeBytes];
        std::size_t have = 0;
        while (have < sizeof block) {
            const ssize_t n = ::read(fd, block + have, sizeof block - have);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            have += std::size_t(n);
        }
        binary = looksBinary(std::string_view(block, have));
    }
    ::close(fd);
    return binary;
}

} // namespace scrivlet
