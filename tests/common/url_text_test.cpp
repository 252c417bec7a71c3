#include "UrlText.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "row_name.h"
#include "text_of.h"

namespace {

std::string encoded(const std::string& text) {
    return textOf(URLEncode(CString(text.data(), static_cast<int>(text.size()))));
}

std::string decoded(const std::string& text) {
    const std::string result =
        textOf(URLDecode(CString(text.data(), static_cast<int>(text.size()))));
    EXPECT_EQ(URLDecode_s(text), result);
    return result;
}

TEST(UrlEncode, EscapesAllButLettersAndDigits) {
    EXPECT_EQ(encoded("a b/c"), "a%20b%2Fc");
    EXPECT_EQ(encoded("AZaz09"), "AZaz09");
    EXPECT_EQ(encoded("-_.~+&=%"), "%2D%5F%2E%7E%2B%26%3D%25");
    EXPECT_EQ(encoded("\xe4\xff\x80"), "%E4%FF%80");
    EXPECT_EQ(encoded(std::string("a\0b\n", 4)), "a%00b%0A");
    EXPECT_EQ(encoded(""), "");
}

struct Decoding {
    std::string text;
    std::string result;
};
class UrlDecode : public testing::TestWithParam<Decoding> {};

TEST_P(UrlDecode, ReplacesWholeEscapesOnly) {
    EXPECT_EQ(decoded(GetParam().text), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, UrlDecode,
    testing::Values(Decoding{"", ""}, Decoding{"%", "%"}, Decoding{"a", "a"}, Decoding{"%4", "%4"},
                    Decoding{"%41", "A"}, Decoding{"%4a%zz", "J%zz"}, Decoding{"%4A%4a", "JJ"},
                    Decoding{"a+b", "a+b"}, Decoding{"%%41", "%A"}, Decoding{"%4%41", "%4A"},
                    Decoding{"%41%4", "A%4"}, Decoding{"%41%", "A%"}, Decoding{"x%41", "xA"},
                    Decoding{"%41x", "Ax"}, Decoding{"%g1%1g", "%g1%1g"},
                    Decoding{"a%00b", std::string("a\0b", 3)},
                    Decoding{std::string("\0%41\0", 5), std::string("\0A\0", 3)},
                    Decoding{"%e4%FF", "\xe4\xff"}));

TEST(UrlText, DecodingUndoesEncoding) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    EXPECT_EQ(decoded(encoded(bytes)), bytes);
}

struct Url {
    const char* rule;
    const char* text;
    unsigned int scheme;
    std::string host;
    unsigned int port;
    std::string path;
};
class ParseUrl : public testing::TestWithParam<Url> {};

TEST_P(ParseUrl, ToItsPieces) {
    const Url& url = GetParam();
    unsigned int scheme = 99;
    unsigned int port = 99;
    CString host("old");
    CString path("old");
    ASSERT_TRUE(ParseURL_BASIC(url.text, scheme, host, path, port, true));
    EXPECT_EQ(scheme, url.scheme);
    EXPECT_EQ(textOf(host), url.host);
    EXPECT_EQ(port, url.port);
    EXPECT_EQ(textOf(path), url.path);
}

TEST_P(ParseUrl, OfASchemeThatIsNotKnownOnlyWhenAllowed) {
    const Url& url = GetParam();
    unsigned int scheme = 99;
    unsigned int port = 99;
    CString host("old");
    CString path("old");
    const bool known = url.scheme <= 4;
    EXPECT_EQ(ParseURL_BASIC(url.text, scheme, host, path, port, false), known);
    EXPECT_EQ(scheme, known ? url.scheme : 99);
    EXPECT_EQ(port, known ? url.port : 99);
    EXPECT_EQ(textOf(host), known ? url.host : "old");
    EXPECT_EQ(textOf(path), known ? url.path : "old");
}

constexpr unsigned int kOther = 4294967295u;

INSTANTIATE_TEST_SUITE_P(
    Rows, ParseUrl,
    testing::Values(Url{"Http", "http://host/path", 1, "host", 80, "/path"},
                    Url{"Https", "https://host/path", 2, "host", 443, "/path"},
                    Url{"Ftp", "ftp://host/path", 3, "host", 21, "/path"},
                    Url{"File", "file://host/a/b", 4, "host", 0, "\\a\\b"},
                    Url{"OtherScheme", "gopher://host/path", kOther, "host", 0, "/path"},
                    Url{"UpperCaseWithEverything", "HTTPS://user:word@host.example:8443/x", 2,
                        "host.example", 8443, "/x"},
                    Url{"WhiteSpaceAround", " \t\r\nhttp://host/ \n", 1, "host", 80, "/"},
                    Url{"NoPath", "http://host", 1, "host", 80, "/"},
                    Url{"NoHost", "http://", 1, "", 80, "/"},
                    Url{"PathAlone", "http:///path", 1, "/path", 80, "/"},
                    Url{"FileWithoutHost", "file:///a/b", 4, "\\a", 0, "\\b"},
                    Url{"FileHostAlone", "file://host", 4, "host", 0, ""},
                    Url{"FileKeepsUserAndPort", "file://u@host:80/a", 4, "u@host:80", 0, "\\a"},
                    Url{"FileKeepsBackslashes", "file://host\\a", 4, "host", 0, "\\a"},
                    Url{"Port", "http://host:8080", 1, "host", 8080, "/"},
                    Url{"EmptyPort", "http://host:/x", 1, "host", 80, "/x"},
                    Url{"PortOfOtherScheme", "gopher://host:70/x", kOther, "host", 70, "/x"},
                    Url{"PortIsNoNumber", "http://host:http/x", 1, "host", 0, "/x"},
                    Url{"PortWithRubbish", "http://host:80a/x", 1, "host", 80, "/x"},
                    Url{"PortTooLarge", "http://host:99999999999/x", 1, "host", INT_MAX, "/x"},
                    Url{"LastColon", "http://a:b:8080/x", 1, "a:b", 8080, "/x"},
                    Url{"LastAtSign", "http://u@v@host/x", 1, "host", 80, "/x"},
                    Url{"UserWithoutWord", "http://u@host/x", 1, "host", 80, "/x"},
                    Url{"AtSignInThePath", "http://host/a@b", 1, "host", 80, "/a@b"},
                    Url{"ColonInThePath", "http://host/a:1", 1, "host", 80, "/a:1"},
                    Url{"BracketedAddress", "http://[::1]/x", 1, "[::1]", 80, "/x"},
                    Url{"BracketedAddressAndPort", "http://[::1]:8080/x", 1, "[::1]", 8080, "/x"},
                    Url{"BracketedAddressAndEmptyPort", "http://[::1]:/x", 1, "[::1]", 80, "/x"},
                    Url{"BracketedAddressAndUser", "http://u:w@[fe80::1]:81", 1, "[fe80::1]", 81,
                        "/"},
                    Url{"Query", "http://host/p?q=http://x", 1, "host", 80, "/p?q=http://x"},
                    Url{"ShortestOtherScheme", "x://", kOther, "", 0, "/"}),
    nameOfRow);

TEST(ParseUrlFailure, WithoutASchemeNothingIsStored) {
    for (const char* text : {"", "host/path", "://host", "http:/host", "http:host", "  "}) {
        unsigned int scheme = 99;
        unsigned int port = 99;
        CString host("old");
        CString path("old");
        EXPECT_FALSE(ParseURL_BASIC(text, scheme, host, path, port, true)) << text;
        EXPECT_EQ(scheme, 99u);
        EXPECT_EQ(port, 99u);
        EXPECT_EQ(textOf(host), "old");
        EXPECT_EQ(textOf(path), "old");
    }
    unsigned int number = 0;
    CString text;
    EXPECT_FALSE(ParseURL_BASIC(nullptr, number, text, text, number, true));
}

}  // namespace
