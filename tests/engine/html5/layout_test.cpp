// The --html5 layout on edge pages, one table a rule, each page checked exactly, whole and
// across every buffer refill: preformatted text, whitespace, blocks, lists, tables, headings,
// images, script data, controls, encodings and links.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/html5/passes.h"
#include "engine/html5/textlines.h"
#include "tests/engine/legacy/run_pass.h"
#include "tests/support/bytes.h"

namespace veskor {
namespace {

std::string Lay(const std::string& page, bool links, TextEncoding encoding, std::size_t chunk,
                std::size_t buffer) {
  return test::RunPass(
      [&](PassInput& in, PassOutput& out) {
        const std::unique_ptr<TextLines> lines = MakeUnwrappedTextLines(out);
        Html5Layout(in, *lines, encoding, links);
      },
      page, chunk, buffer);
}

struct Case {
  std::string page;
  std::string text;
  bool links = false;
  TextEncoding encoding = TextEncoding::Utf8;
};

void ExpectAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(test::Printable(Lay(c.page, c.links, c.encoding, SIZE_MAX, kPassBufferSize)),
              test::Printable(c.text))
        << test::Printable(c.page);
    for (const auto& [chunk, buffer] :
         {std::pair<std::size_t, std::size_t>{1, 1}, {1, 3}, {2, 5}}) {
      EXPECT_EQ(test::Printable(Lay(c.page, c.links, c.encoding, chunk, buffer)),
                test::Printable(c.text))
          << test::Printable(c.page) << " chunk " << chunk << " buffer " << buffer;
    }
  }
}

TEST(Html5Layout, PreformattedTextKeepsItsLines) {
  ExpectAll({
      {"<pre>\ndef f():\n    return 2\n\n    x = 1\n</pre>",
       "def f():\n    return 2\n\n    x = 1\n"},
      {"<pre>  a\n\tb</pre>after", "  a\n\tb\n\nafter\n"},
      // Only the first line break after the tag goes; no empty line starts the output.
      {"x<pre>\n\n  a</pre>", "x\n\n\n  a\n"},
      {"<pre>\n\n  a</pre>", "  a\n"},
      {"<pre><b>bold</b>  &amp;  <i>x</i>\n</pre>", "bold  &  x\n"},
      {"<listing>  l\n  m</listing>", "  l\n  m\n"},
      {"<xmp>  <b>&amp;</b></xmp>", "  <b>&amp;</b>\n"},
      {"<textarea>\n  <b>x</b> &amp;</textarea>", "  <b>x</b> &\n"},
      {"<plaintext>  <p>a</p>\n</plaintext>", "  <p>a</p>\n</plaintext>\n"},
      {"<div style=\"white-space: pre\">  a\n    b</div>", "  a\n    b\n"},
      {"<div style='color:red; WHITE-SPACE:PRE'>  a</div>", "  a\n"},
      {"<div style=\"white-space: pre-wrap\">  a\n    b</div>", "a b\n"},
      {"<p>x</p><pre>  y</pre><p>z</p>", "x\n\n  y\n\nz\n"},
      {"<ul><li>item<pre>  code</pre></ul>", "* item\n\n    code\n"},
      // A line of blanks alone is an empty line.
      {"<pre>a\n   \nb</pre>", "a\n\nb\n"},
      // The text that makes a table's row blocks leaves the table: the lines after it are kept.
      {"<pre><table><tr><td><p>c</p>x\n\n y</table></pre>", "c\n\nx\n\n y\n"},
  });
}

TEST(Html5Layout, WhitespaceCollapsesOutsidePreformattedText) {
  ExpectAll({
      {"\t\t\t\tA paragraph\n\t\tover   lines.\n", "A paragraph over lines.\n"},
      {"<p>  one  <b> two </b>three  </p>", "one two three\n"},
      {"a&#32;&#32;b&#9;c&#10;d", "a b c d\n"},
      {"a&nbsp;&nbsp;b",
       "a\xC2\xA0\xC2\xA0"
       "b\n"},
      {"a\f\fb", "a b\n"},
      {"<span>a</span><span>b</span>", "ab\n"},
      {"\n\n   \n", ""},
      // Runs of whitespace between words, in running text, a heading, a table and pre.
      {"a \r\n\t b\r\rc \n", "a b c\n"},
      {"<h1>one \n two</h1>", "one two\n=======\n"},
      {"<table><tr><td>a \n b</td><td>c</td></tr></table>", "a b\tc\n"},
      {"<pre>a \n b</pre>x  y", "a \n b\n\nx y\n"},
      {"caf\xE9 \n na\xEFve", "caf\xC3\xA9 na\xC3\xAFve\n", false, TextEncoding::Windows1252},
  });
}

TEST(Html5Layout, BlocksHaveOneBlankLineBetween) {
  ExpectAll({
      {"\n\n<p>first</p>", "first\n"},
      {"<p>a</p><p>b</p>", "a\n\nb\n"},
      {"<p>a</p>\n\n<p></p><p>\n</p><div></div><p>b</p>", "a\n\nb\n"},
      {"<div>a</div><div>b</div>", "a\nb\n"},
      {"<div><p>a</p></div><div>b</div>", "a\n\nb\n"},
      {"a<p>b<p>c", "a\n\nb\n\nc\n"},
      {"a<br>b<br><br><br>c<br>", "a\nb\n\nc\n"},
      {"<p>a<br><br></p><p>b</p>", "a\n\nb\n"},
      {"<blockquote><p>quoted</p></blockquote>after", "    quoted\n\nafter\n"},
      {"a<hr>b", "a\n\nb\n"},
  });
}

TEST(Html5Layout, ListItemsStartWithTheirMarkers) {
  ExpectAll({
      {"<ul>\n<li>\n<p>a</p>\n</li>\n<li>b</li>\n</ul>", "* a\n* b\n"},
      {"<ul><li>a<li>b</ul>", "* a\n* b\n"},
      {"<ul><li>a<ul><li>b<ul><li>c</ul></ul><li>d</ul>", "* a\n  * b\n    * c\n* d\n"},
      {"<ol><li>a<li>b</ol>", "1. a\n2. b\n"},
      {"<ol start=7><li>a<li>b</ol>", "7. a\n8. b\n"},
      {"<ol start=3 reversed><li>a<li>b<li>c</ol>", "3. a\n2. b\n1. c\n"},
      {"<ol><li>a<li value=10>b<li>c</ol>", "1. a\n10. b\n11. c\n"},
      {"<ol start=-1><li>a<li>b</ol>", "-1. a\n0. b\n"},
      {"<ol><li>a<ol><li>b</ol><li>c</ol>", "1. a\n   1. b\n2. c\n"},
      {"<ul><li>first<br>second</ul>", "* first\n  second\n"},
      // Blocks inside an item are apart as elsewhere; the first stands on the marker's line.
      {"<ol><li><p>one</p><p>two</p></ol>", "1. one\n\n   two\n"},
      {"<ol><li><p>one</p></li><li><p>two</p></li></ol>", "1. one\n2. two\n"},
      {"<dl><dt>f()<dd><p>Does.</p><p>More.</p></dd><dt>g()</dl>",
       "f()\n    Does.\n\n    More.\n\ng()\n"},
      {"<ul><li></li><li>b</li></ul>", "* b\n"},
      {"<ul><li><ul><li>inner</ul></ul>", "*\n  * inner\n"},
      {"<p>before</p><ul><li>a</ul><p>after</p>", "before\n\n* a\n\nafter\n"},
      {"<dl><dt>term<dd>its definition<dt>next<dd>more</dl>",
       "term\n    its definition\nnext\n    more\n"},
  });
}

TEST(Html5Layout, TableRowsStandOnOneLine) {
  ExpectAll({
      {"<table><tr><td>a</td><td>b</td></tr><tr><td>c<td>d</table>", "a\tb\nc\td\n"},
      {"<table><tr><td>a\n  b</td><td><div>c</div><span>d</span></td></tr></table>", "a b\tc d\n"},
      {"<table><tr><td>a<table><tr><td>n1<td>n2</table>b</td><td>c</table>", "a n1 n2 b\tc\n"},
      {"<table><caption>Cap</caption><tr><td>a</table>", "Cap\na\n"},
      {"<p>x</p><table><tr><td>a</table><p>y</p>", "x\n\na\n\ny\n"},
      {"<table><tr><td><tr><td>a</table>", "a\n"},
      {"<table><tr><th>h1<th>h2<tr><td><td>x</table>", "h1\th2\n\tx\n"},
      // A paragraph that is all a cell holds keeps it a data cell.
      {"<table><tr><td><p>a</p></td><td> <p>b c</p> </td></tr><tr><td><p>d</td></tr></table>",
       "a\tb c\nd\n"},
      {"<table><tr><td>a<td><td> <tr><td>b<td>c<td></table>", "a\nb\tc\n"},
      {"<table><tr><td>a<td><b> </b></td><td><br></table>", "a\n"},
  });
}

// A row whose cells hold blocks, as a page laid out in a table has, is those blocks one after
// the other; the rows around it stay table rows.
TEST(Html5Layout, CellsHoldingBlocksAreLaidOutAsBlocks) {
  ExpectAll({
      {"<table><tr><td>a\n  b</td><td><p>c</p><ul><li>d</ul></td></tr></table>",
       "a b\n\nc\n\n* d\n"},
      {"<table><tr><td><pre>  p\n  q</pre></td></tr></table>", "  p\n  q\n"},
      {"<table><tr><td><p>one two</p><b>x</b></table>", "one two\n\nx\n"},
      {"<table><tr><td><p>a b<i>c</i></table>", "a bc\n"},
      {"<table><tr><td>x<p>y</table>", "x\n\ny\n"},
      {"<table><tr><td><p>a</p> <p>b</p></table>", "a\n\nb\n"},
      {"<table><tr><td><p>a</p><img alt=b></table>", "a\n\n[b]\n"},
      {"<table><tr><td>1</td><td>2</td></tr><tr><td>Menu</td><td><h2>Title</h2><ol><li>x<li>y"
       "</ol></td><td>z</td></tr><tr><td>3</td><td>4</td></tr></table>after",
       "1\t2\nMenu\n\nTitle\n-----\n\n1. x\n2. y\n\nz\n\n3\t4\n\nafter\n"},
      // A nested table's block makes blocks of the rows of both tables.
      {"<table><tr><td>x<table><tr><td>n1</td><td><blockquote>q</blockquote></td></tr></table>y"
       "</td><td>z</td></tr></table>",
       "x n1\n\n    q\n\ny\nz\n"},
      {"<table><td>a<dl><dt>t<dd>d</dl></table>c", "a\n\nt\n    d\n\nc\n"},
      {"<table><tr><td><a href=t>one</a><p>two</table>", "one[1]\n\ntwo\n\nReferences\n\n1. t\n",
       true},
  });
}

TEST(Html5Layout, HeadingsStandApartUnderlined) {
  ExpectAll({
      {"<h1>Main  Title</h1>text", "Main Title\n==========\n\ntext\n"},
      {"text<h2>Sub</h2>", "text\n\nSub\n---\n"},
      {"<h3>Minor</h3><p>p</p>", "Minor\n\np\n"},
      // Display width: a wide character takes two columns, a combining mark none.
      {"<h1>\xE6\x97\xA5\xE6\x9C\xAC</h1>", "\xE6\x97\xA5\xE6\x9C\xAC\n====\n"},
      {"<h2>e\xCC\x81t\xC3\xA9</h2>", "e\xCC\x81t\xC3\xA9\n---\n"},
      // Counted as the wrapping writer counts: a Thai vowel mark none, an emoji with its
      // presentation selector two, a Hangul syllable of jamo two.
      {"<h2>\xE0\xB8\x81\xE0\xB8\xB1</h2>", "\xE0\xB8\x81\xE0\xB8\xB1\n-\n"},
      {"<h1>\xE2\x9D\xA4\xEF\xB8\x8F</h1>", "\xE2\x9D\xA4\xEF\xB8\x8F\n==\n"},
      {"<h1>\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8</h1>",
       "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8\n==\n"},
      {"<h1></h1><p>a</p>", "a\n"},
      {"<ul><li><h2>In item</h2></ul>", "* In item\n  -------\n"},
  });
}

TEST(Html5Layout, ImagesGiveTheirAlternativeText) {
  ExpectAll({
      {"a <img src=x alt=\"a  picture\"> b", "a [a picture] b\n"},
      {"<img alt=''><img src=x><img alt=' '>", ""},
      {"<img alt='&lt;x&gt;'>", "[<x>]\n"},
      // Recoded and cleaned as the text is.
      {"<img alt='caf\xE9\x01\r\nbar'>", "[caf\xC3\xA9 bar]\n", false, TextEncoding::Windows1252},
      {"<img alt='caf\xE9 \xC3\xA9\x7F'>", "[caf\xC3\xA9 \xC3\xA9]\n"},
  });
}

TEST(Html5Layout, ScriptStyleAndCommentsLeaveNoText) {
  ExpectAll({
      {"a<script>if (a < b && c > d) x();</script>b", "ab\n"},
      {"a<script><!-- document.write('<script>x</script>'); --></script>b", "ab\n"},
      {"a<script><!--<script></script>leak</script>b", "ab\n"},
      {"a<script><!-- x --></script>b", "ab\n"},
      {"a<script>s = '</scripts>';</SCRIPT >b", "ab\n"},
      {"a<style>p > a { color: red }</style>b", "ab\n"},
      {"<title>T &amp; <b>t</b></title>body", "body\n"},
      {"a<template><p>hidden</p></template>b", "ab\n"},
      {"a<!-- c --> b <!---->c<!-- -- --!>d", "a b cd\n"},
      {"<!DOCTYPE html><?xml x?>a", "a\n"},
      {"a<script>never closed", "a\n"},
  });
}

TEST(Html5Layout, ControlCharactersNeverReachTheText) {
  ExpectAll({
      {"<pre>a\r\nb\rc\n</pre>", "a\nb\nc\n"},
      {std::string("a\0b\x01\x1A"
                   "c\x7F"
                   "d",
                   8),
       "abcd\n"},
      {"a&#13;b", "a b\n"},
      {"<pre>a&#13;b</pre>", "a\nb\n"},
      {"a&#1;&#0;b",
       "a\xEF\xBF\xBD"
       "b\n"},
      {"a\x1A<p>after the 0x1A</p>", "a\n\nafter the 0x1A\n"},
  });
}

TEST(Html5Layout, ReferencesAndEncodings) {
  ExpectAll({
      {"&amp;&lt;&gt;&quot;&#8212;&#x2192;&notin;&bogus;&",
       "&<>\"\xE2\x80\x94\xE2\x86\x92"
       "\xE2\x88\x89&bogus;&\n"},
      {"&ampx &amp;x &notit;", "&x &x \xC2\xACit;\n"},
      {"&#x110000;&#128;", "\xEF\xBF\xBD\xE2\x82\xAC\n"},
      {"K\xF6ln \x80", "K\xC3\xB6ln \xE2\x82\xAC\n", false, TextEncoding::Windows1252},
      {"K\xC3\xB6ln \xE9 \xC3", "K\xC3\xB6ln \xC3\xA9 \xC3\x83\n"},
      // The byte that breaks a character is read again: here it starts the euro sign.
      {"\xE2\xE2\x82\xAC \xE2\x82x", "\xC3\xA2\xE2\x82\xAC \xC3\xA2\xE2\x80\x9Ax\n"},
  });
}

TEST(Html5Layout, LinksAreNumberedAndListed) {
  ExpectAll({
      {"see <a href=\"page.html#part\">the part</a>, <a href='https://x/?a=1&amp;b=2#f'>x</a>.",
       "see the part[1], x[2].\n\nReferences\n\n1. page.html#part\n2. https://x/?a=1&b=2#f\n",
       true},
      {"see <a href=\"page.html#part\">the part</a>.", "see the part.\n"},
      {"<a href=''>empty</a> <a name=x>anchor</a>", "empty anchor\n", true},
      {"<a href=a>one <a href=b>two</a>", "one[1] two[2]\n\nReferences\n\n1. a\n2. b\n", true},
      {"<table><tr><td><a href=t>cell</a></table>", "cell[1]\n\nReferences\n\n1. t\n", true},
      {"<pre><a href=p>code</a></pre>", "code[1]\n\nReferences\n\n1. p\n", true},
      {"<a href=\" x\ny\f\tz \">a </a>b", "a[1] b\n\nReferences\n\n1. xyz\n", true},
      {"<a href='&copy=1'>c</a>", "c[1]\n\nReferences\n\n1. &copy=1\n", true},
      {"<a href='\xE9\x01'>c</a>", "c[1]\n\nReferences\n\n1. \xC3\xA9\n", true,
       TextEncoding::Windows1252},
  });
}

}  // namespace
}  // namespace veskor
