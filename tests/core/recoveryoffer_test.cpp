#include "core/recoveryoffer.h"

#include <gtest/gtest.h>

namespace scrivlet {
namespace {

TEST(RecoveryOffer, OnlyDocumentsWithTheUsersWorkAreOffered)
{
    struct Case {
        const char* fileName;
        std::string_view text;
        bool work;
    } const cases[] = {
        {"", "<HTML>\r\n\r\n</HTML> ", false},          // an untouched new document
        {"", "<html>\r\n\r\n</html> ", false},          // the same with lower-case tags
        {"", "", false},                                // emptied
        {"", " \r\n\t", false},                         // blanks only
        {"", "<HTML>\r\nHi\r\n</HTML> ", true},         // typed into
        {"", "<HTML>\r\n\r\n</HTML>", true},            // the blank deleted: an edit all the same
        {"", std::string_view("<HTML>\0\r\n</HTML> ", 17), true},
        {"/home/u/page.htm", "<HTML>\r\n\r\n</HTML> ", true}, // a file's text, whatever it reads
        {"/home/u/page.htm", "", true},
    };
    for (const Case& c : cases) {
        RecoveryInfo info;
        info.fileName = c.fileName;
        EXPECT_EQ(holdsUserWork(info, c.text), c.work) << c.fileName << " [" << c.text << "]";
    }
}

TEST(RecoveryOffer, FirstWordsTellUntitledDocumentsApart)
{
    struct Case {
        std::string_view text;
        std::size_t maxBytes;
        const char* words;
        bool cut;
    } const cases[] = {
        {"<HTML>\r\nShopping   list:\r\n<b>eggs</b>, milk\r\n</HTML> ", 40, "Shopping list: eggs, milk", false},
        {"<p>one</p><p>two</p>", 40, "one two", false},
        {"<b>egg</b>s<br>ham", 40, "eggs ham", false},
        {"a < b and c <= d", 40, "a < b and c <= d", false},         // comparisons are text, not tags
        {"<!-- note --><?php x ?>words", 40, "words", false},
        {"<HTML><BODY></BODY></HTML>", 40, "<HTML><BODY></BODY></HTML>", false}, // markup only: shown as it is
        {"<p>unclosed tag <b", 40, "unclosed tag", false},
        {"alpha beta gamma delta", 14, "alpha beta", true},          // cut after the last whole word
        {"alpha beta gamma", 10, "alpha beta", true},                // a word that ends exactly at the limit
        {"supercalifragilistic", 5, "super", true},                  // one overlong word
        {"caf\xc3\xa9\xc3\xa9\xc3\xa9", 6, "caf\xc3\xa9", true},     // never half a UTF-8 character
        {"", 10, "", false},
    };
    for (const Case& c : cases) {
        const FirstWords result = firstWords(c.text, c.maxBytes);
        EXPECT_EQ(result.words, c.words) << c.text;
        EXPECT_EQ(result.cut, c.cut) << c.text;
    }
}

} // namespace
} // namespace scrivlet
