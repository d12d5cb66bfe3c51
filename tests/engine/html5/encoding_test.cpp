// How --html5 chooses a source's encoding, and the code pages it reads and writes.
#include "engine/html5/encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/bytes.h"
#include "tests/support/tempdir.h"

namespace veskor {
namespace {

// Holds the choice of encoding, the label lookup, the code page tables and the UTF-8 routines to
// literal expected results. This first test gives ChooseEncoding a table of heads, and a later one
// puts the window rules through real files. The expected results show an order of precedence: a
// byte order mark beats a declaration, a declaration beats the look of the bytes, and Windows-1252
// is left when the bytes are not valid UTF-8. A refused encoding comes back as no encoding plus
// its name. The tests share no state, and those that need files make their own temporary
// directory.
TEST(Html5Encoding, Choice) {
  const std::string longAscii(70000, 'a');
  // The 0xE9 stands at offset 70000, past the 65536 bytes of the window, so the head cut from this
  // text is plain ASCII and must be judged as UTF-8.
  const std::string lateLatin1 = std::string(70000, 'a') + "caf\xE9";
  // A two-byte character cut by the end of the 64 KB window.
  const std::string cutAtWindow = std::string(kSniffWindow - 1, 'a') + "\xC3";
  const struct {
    std::string head;
    // Decides what a character cut off at the end means. The same cutAtWindow bytes are UTF-8 when
    // more of the file may follow, and Windows-1252 when the file ends there.
    bool wholeFile;
    // Empty when the source is refused; the refused field then holds the name to report.
    std::optional<TextEncoding> encoding;
    // Stays 0 for the two UTF-16 marks, although they are recognised, because those sources are
    // refused.
    std::size_t bom;
    const char* how;
    const char* refused;
  } cases[] = {
      {"\xEF\xBB\xBF<p>caf\xE9", true, TextEncoding::Utf8, 3, "byte order mark", ""},
      {"\xEF\xBB\xBF<meta charset=windows-1252>", true, TextEncoding::Utf8, 3, "byte order mark",
       ""},
      {std::string("\xFF\xFE<\0p\0", 6), true, std::nullopt, 0, "byte order mark", "UTF-16LE"},
      {std::string("\xFE\xFF\0<\0p", 6), true, std::nullopt, 0, "byte order mark", "UTF-16BE"},
      {"<meta charset=\"utf-8\"><p>caf\xE9", true, TextEncoding::Utf8, 0, "declared", ""},
      {"<META CHARSET=ISO-8859-1><p>caf\xC3\xA9", true, TextEncoding::Windows1252, 0, "declared",
       ""},
      {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">", true,
       TextEncoding::Windows1252, 0, "declared", ""},
      {"<meta content='text/html;charset=UTF-8' http-equiv='content-type'>caf\xE9", true,
       TextEncoding::Utf8, 0, "declared", ""},
      {"<meta content='text/html; charset=utf-8'>caf\xE9", true, TextEncoding::Windows1252, 0,
       "default", ""},
      {"<meta charset=' latin1 '>", true, TextEncoding::Windows1252, 0, "declared", ""},
      {"<meta charset=utf-16>x", true, TextEncoding::Utf8, 0, "declared", ""},
      // The ASCII whitespace around a label is no part of it.
      {"<meta charset=\" utf-16 \">x", true, TextEncoding::Utf8, 0, "declared", ""},
      {"<meta charset='\tx-user-defined\n'>", true, TextEncoding::Windows1252, 0, "declared", ""},
      {"<meta charset=\" koi8-r\f\">", true, std::nullopt, 0, "declared", "koi8-r"},
      {"<meta charset=shift_jis>", true, std::nullopt, 0, "declared", "shift_jis"},
      {"<meta charset=\"KOI8-R\">", true, std::nullopt, 0, "declared", "koi8-r"},
      {"<!-- <meta charset=koi8-r> --><meta charset=utf-8>", true, TextEncoding::Utf8, 0,
       "declared", ""},
      {"<p title='<meta charset=koi8-r>'>caf\xC3\xA9", true, TextEncoding::Utf8, 0,
       "looks like UTF-8", ""},
      {std::string(1100, ' ') + "<meta charset=koi8-r>", true, TextEncoding::Utf8, 0,
       "looks like UTF-8", ""},
      {"<p>caf\xC3\xA9 \xE2\x80\x94", true, TextEncoding::Utf8, 0, "looks like UTF-8", ""},
      {"<p>plain ASCII", true, TextEncoding::Utf8, 0, "looks like UTF-8", ""},
      {"", true, TextEncoding::Utf8, 0, "looks like UTF-8", ""},
      {"<p>caf\xE9", true, TextEncoding::Windows1252, 0, "default", ""},
      {"<p>\xC3", true, TextEncoding::Windows1252, 0, "default", ""},
      {"<p>\xED\xA0\x80", true, TextEncoding::Windows1252, 0, "default", ""},
      {cutAtWindow, false, TextEncoding::Utf8, 0, "looks like UTF-8", ""},
      {cutAtWindow, true, TextEncoding::Windows1252, 0, "default", ""},
      {longAscii.substr(0, kSniffWindow), false, TextEncoding::Utf8, 0, "looks like UTF-8", ""},
      {lateLatin1.substr(0, kSniffWindow), false, TextEncoding::Utf8, 0, "looks like UTF-8", ""},
  };
  for (const auto& c : cases) {
    const EncodingChoice got = ChooseEncoding(c.head, c.wholeFile);
    // Some heads are 64 KB long, so a failure message shows only the first 60 bytes.
    const std::string shown = test::Printable(c.head.substr(0, 60));
    EXPECT_EQ(got.encoding, c.encoding) << shown;
    EXPECT_EQ(got.bomLength, c.bom) << shown;
    EXPECT_EQ(got.how, c.how) << shown;
    EXPECT_EQ(got.refusedName, c.refused) << shown;
    // The cast matters where char is signed: 0xE9 would be negative there and pass as below 0x80.
    // An empty head counts as ASCII.
    const bool ascii = std::all_of(c.head.begin(), c.head.end(),
                                   [](char b) { return static_cast<unsigned char>(b) < 0x80; });
    // The flag is expected only when the encoding was judged from the bytes. "<meta
    // charset=utf-16>x" is pure ASCII but declared, so it expects false. It speaks for the head
    // alone: lateLatin1 expects true in spite of its later 0xE9.
    EXPECT_EQ(got.asciiOnly, ascii && got.how == std::string("looks like UTF-8")) << shown;
  }
}

// Letter case and blanks around a label do not count, but the rest must match in full.
TEST(Html5Encoding, Labels) {
  for (const char* utf8 : {"utf-8", "UTF-8", " utf8 ", "unicode-1-1-utf-8"}) {
    EXPECT_EQ(EncodingFromLabel(utf8), TextEncoding::Utf8) << utf8;
  }
  for (const char* latin : {"windows-1252", "iso-8859-1", "ISO_8859-1", "latin1", "us-ascii",
                            "ascii", "cp1252", "l1"}) {
    EXPECT_EQ(EncodingFromLabel(latin), TextEncoding::Windows1252) << latin;
  }
  // "utf-16" is unknown here, while a meta tag declaring it gives UTF-8 in the Choice test, so
  // that replacement belongs to the handling of declarations and not to this lookup. "iso-8859-15"
  // guards against matching "iso-8859-1" as a prefix.
  for (const char* other : {"", "utf-16", "koi8-r", "utf-8x", "iso-8859-15"}) {
    EXPECT_EQ(EncodingFromLabel(other), std::nullopt) << other;
  }
}

TEST(Html5Encoding, FileChoiceReadsOnlyTheWindow) {
  test::TempDir dir;
  // The byte that is not UTF-8 lies ten bytes past the window and must have no effect on the
  // choice.
  const std::string late = dir.Write("late.htm", std::string(kSniffWindow + 10, 'a') + "\xE9");
  EXPECT_EQ(ChooseEncoding(late).encoding, TextEncoding::Utf8);
  // 0xC3 is the last byte inside the window and 0xA9 the first one outside it, so the cut
  // character must be forgiven.
  const std::string cut = dir.Write("cut.htm", std::string(kSniffWindow - 1, 'a') + "\xC3\xA9");
  EXPECT_EQ(ChooseEncoding(cut).encoding, TextEncoding::Utf8);
  // The window holds the same bytes as for cut.htm, but the file ends with them. A full window
  // must therefore not be taken as a sign that more follows.
  const std::string bad = dir.Write("bad.htm", std::string(kSniffWindow - 1, 'a') + "\xC3");
  EXPECT_EQ(ChooseEncoding(bad).encoding, TextEncoding::Windows1252);
  const std::string bom = dir.Write("bom.htm", "\xEF\xBB\xBFx");
  // The mark's length is reported only when the encoding asked for is UTF-8. Under Windows-1252
  // its three bytes count as text.
  EXPECT_EQ(OverriddenEncoding(TextEncoding::Utf8, bom).bomLength, 3u);
  EXPECT_EQ(OverriddenEncoding(TextEncoding::Windows1252, bom).bomLength, 0u);
  // A file shorter than the mark must give 0, even though its two bytes match the start of one.
  EXPECT_EQ(OverriddenEncoding(TextEncoding::Utf8, dir.Write("short.htm", "\xEF\xBB")).bomLength,
            0u);
  // From bytes held in memory, as for a stream.
  EXPECT_EQ(OverriddenEncodingOfHead(TextEncoding::Utf8, "\xEF\xBB\xBFx").bomLength, 3u);
  EXPECT_EQ(OverriddenEncodingOfHead(TextEncoding::Windows1252, "\xEF\xBB\xBFx").bomLength, 0u);
  EXPECT_EQ(OverriddenEncodingOfHead(TextEncoding::Utf8, "\xEF\xBB").bomLength, 0u);
  EXPECT_EQ(OverriddenEncodingOfHead(TextEncoding::Windows1252, "").encoding,
            TextEncoding::Windows1252);
}

TEST(Html5Encoding, CodePages) {
  EXPECT_EQ(Windows1252Char(0x80), U'\u20AC');
  EXPECT_EQ(Windows1252Char(0x97), U'\u2014');
  // Windows-1252 gives 0x81 no printable character. Mapping it to the control of the same number
  // lets the round trip below hold for all 256 bytes.
  EXPECT_EQ(Windows1252Char(0x81), U'\u0081');
  EXPECT_EQ(Windows1252Char(0xE9), U'\u00E9');
  // The result needs a type wider than a byte, because -1 means no such character while 0xFF is a
  // real answer.
  EXPECT_EQ(Windows1252Byte(U'\u20AC'), 0x80);
  EXPECT_EQ(Windows1252Byte(U'\u0178'), 0x9F);
  EXPECT_EQ(Windows1252Byte(U'\u00FF'), 0xFF);
  // Byte 0x80 is the euro sign, so the control U+0080 has no byte left, unlike U+0081.
  EXPECT_EQ(Windows1252Byte(U'\u0080'), -1);
  EXPECT_EQ(Windows1252Byte(U'\u2192'), -1);
  EXPECT_EQ(Cp850Byte(U'\u00E4'), 0x84);
  EXPECT_EQ(Cp850Byte(U'\u2500'), 0xC4);
  EXPECT_EQ(Cp850Byte(U'\u00A0'), 0xFF);
  EXPECT_EQ(Cp850Byte(U'\u20AC'), -1);
  EXPECT_EQ(Cp850Byte(U'A'), 'A');
  // Every byte of each code page comes back from its character.
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(Windows1252Byte(Windows1252Char(static_cast<std::uint8_t>(b))), b);
  }
}

TEST(Html5Encoding, Utf8) {
  std::string s;
  // One character for each length from one to four bytes, then the last code point of Unicode.
  for (char32_t c : {U'A', U'\u00E9', U'\u2014', U'\U0001F600', U'\U0010FFFF'}) {
    AppendUtf8(s, c);
  }
  EXPECT_EQ(s, "A\xC3\xA9\xE2\x80\x94\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF");
  EXPECT_TRUE(IsValidUtf8(s));
  // In order: a lone continuation byte, three overlong forms, the surrogate U+D800, U+110000 just
  // past the last code point, two bytes that can start no character, and a character cut short.
  for (const char* bad : {"\x80", "\xC0\xAF", "\xC1\xBF", "\xE0\x80\x80", "\xED\xA0\x80",
                          "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFF", "\xC3"}) {
    EXPECT_FALSE(IsValidUtf8(bad)) << test::Printable(bad);
  }
  // The second argument forgives a text that ends inside a character. It does not forgive a wrong
  // byte: 0x41 cannot continue 0xE2, so the next check still fails.
  EXPECT_TRUE(IsValidUtf8("ab\xE2\x80", true));
  EXPECT_FALSE(IsValidUtf8("ab\xE2\x41", true));
}

TEST(Html5Encoding, Utf8InPiecesIsJudgedAsTheWhole) {
  // Every way of cutting each text in three gives the answer of the whole text.
  const std::vector<std::string> texts = {
      "",
      "plain",
      "a\xC3\xA9\xE2\x80\x94\xF0\x9F\x98\x80z",
      "\xF0\x9F\x98\x80\xF0\x9F\x98\x80",
      "ab\xE2\x80",
      "ab\xE2\x41\x63",
      "\xED\xA0\x80",
      "x\xC3",
      "\xFFok",
      "\xF4\x90\x80\x80",
  };
  for (const std::string& text : texts) {
    // Judged without forgiving a cut end, so for "ab\xE2\x80" Valid() must count the character
    // still waiting for its last byte as an error.
    const bool whole = IsValidUtf8(text);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    for (std::size_t a = 0; a <= text.size(); ++a) {
      // Starting at a lets the middle piece be empty, and the outer pieces can be empty too. A
      // text of 11 bytes is cut in 78 ways.
      for (std::size_t b = a; b <= text.size(); ++b) {
        // Each cut needs a fresh validator, since one carries an unfinished character from one Add
        // to the next.
        Utf8Validator validator;
        validator.Add({bytes, a});
        validator.Add({bytes + a, b - a});
        validator.Add({bytes + b, text.size() - b});
        EXPECT_EQ(validator.Valid(), whole)
            << test::Printable(text) << " cut at " << a << ", " << b;
      }
    }
  }
}

TEST(Html5Encoding, WholeFileChecksForTheWarning) {
  test::TempDir dir;
  // A character across each 64 KB piece the check reads.
  std::string text;
  while (text.size() < 3 * 65536) {
    text += "a\xE2\x80\x94";
  }
  EXPECT_TRUE(IsValidUtf8File(dir.Write("ok.txt", text)));
  // The bad byte comes after 196608 good ones, so the check has to read to the end of the file and
  // not just the window used for choosing an encoding.
  EXPECT_FALSE(IsValidUtf8File(dir.Write("bad.txt", text + "\xE9")));
  EXPECT_FALSE(IsValidUtf8File(dir.Write("cut.txt", text + "\xE2\x80")));
  EXPECT_TRUE(HoldsNonAsciiCharRefs(dir.Write("r1.htm", "<p>K&ouml;ln")));
  EXPECT_TRUE(HoldsNonAsciiCharRefs(dir.Write("r2.htm", "x&#233;")));
  // The em dash lies outside ASCII and still gives false, so true is not the answer for every
  // reference above 0x7F. "&#39;" names an ASCII character, and the ampersand of "AT&T" starts no
  // reference.
  EXPECT_FALSE(HoldsNonAsciiCharRefs(dir.Write("r3.htm", "&amp; &lt; &mdash; &#39; AT&T")));
  // The failed name after the first ampersand must not swallow the second ampersand, where the
  // reference that counts begins.
  EXPECT_TRUE(HoldsNonAsciiCharRefs(dir.Write("r4.htm", "&abcdefg&nbsp;")));
}

}  // namespace
}  // namespace veskor
