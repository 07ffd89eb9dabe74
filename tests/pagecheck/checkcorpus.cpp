// Prints the page check's rows for each file named, one line each: "file:line:column: severity: message",
// for the comparison with the W3C checker.
#include "core/pagecheck.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 2;
        }
        std::ostringstream text;
        text << in.rdbuf();
        const scrivlet::PageCheckResult result = scrivlet::checkPage(text.str());
        for (const scrivlet::PageProblem& p : result.problems)
            std::printf("%s:%d:%d: %s: %s\n", argv[i], p.line, p.column,
                        p.severity == scrivlet::ProblemSeverity::Error ? "error" : "warning", p.message.c_str());
    }
    return 0;
}
