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

// Through the writer of --width when width is not 0.
std::string Lay(const std::string& page, bool links, TextEncoding encoding, std::size_t width,
                std::size_t chunk, std::size_t buffer) {
  return test::RunPass(
      [&](PassInput& in, PassOutput& out) {
        const std::unique_ptr<TextLines> lines =
            width == 0 ? MakeUnwrappedTextLines(out) : MakeWrappedTextLines(out, width);
        Html5Layout(in, *lines, encoding, links);
      },
      page, chunk, buffer);
}

struct Case {
  std::string page;
  std::string text;
  bool links = false;
  TextEncoding encoding = TextEncoding::Utf8;
  std::size_t width = 0;
};

void ExpectAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(test::Printable(Lay(c.page, c.links, c.encoding, c.width, SIZE_MAX, kPassBufferSize)),
              test::Printable(c.text))
        << test::Printable(c.page);
    for (const auto& [chunk, buffer] :
         {std::pair<std::size_t, std::size_t>{1, 1}, {1, 3}, {2, 5}}) {
      EXPECT_EQ(test::Printable(Lay(c.page, c.links, c.encoding, c.width, chunk, buffer)),
                test::Printable(c.text))
          << test::Printable(c.page) << " width " << c.width << " chunk " << chunk << " buffer "
          << buffer;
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
      {"<pre>\n\n  a</pre>", "  a\n", false, TextEncoding::Utf8, 40},
      {"<pre>\n\n\n</pre>after", "after\n", false, TextEncoding::Utf8, 40},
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
      {"<p>before</p><ul><li>a</ul><p>after</p>", "before\n\n* a\n\nafter\n"},
      {"<dl><dt>term<dd>its definition<dt>next<dd>more</dl>",
       "term\n    its definition\nnext\n    more\n"},
  });
}

// An item whose first content is a block starts that block's first line with its marker, as a
// browser shows it; an item opening with a list begins with that list's first item.
TEST(Html5Layout, ItemsOpeningWithABlockStartItsFirstLine) {
  const std::string toc =
      "<ol class=chapter><li class=chapter-item><a href=a.html><strong>1.</strong> Getting "
      "Started</a></li><li><ol class=section><li class=chapter-item><a href=b.html><strong>1.1."
      "</strong> Installation</a></li><li class=chapter-item><a href=c.html><strong>1.2.</strong>"
      " Hello, World!</a></li></ol></li></ol>";
  ExpectAll({
      {toc, "1. 1. Getting Started\n2. 1. 1.1. Installation\n   2. 1.2. Hello, World!\n"},
      {toc,
       "1. 1. Getting Started[1]\n2. 1. 1.1. Installation[2]\n   2. 1.2. Hello, World![3]\n\n"
       "References\n\n1. a.html\n2. b.html\n3. c.html\n",
       true},
      {"<ul><li><ul><li>inner</ul></ul>", "* * inner\n"},
      {"<ul><li><ol><li>a<li>b</ol><li>c</ul>", "* 1. a\n  2. b\n* c\n"},
      {"<ol><li><ol><li><ol><li>a<li>b</ol><li>c</ol><li>d</ol>",
       "1. 1. 1. a\n      2. b\n   2. c\n2. d\n"},
      {"<ol start=9><li><ol start=99><li>x<li value=5>y</ol><li>z</ol>",
       "9. 99. x\n   5. y\n10. z\n"},
      {"<ol><li value=4><ol reversed start=2><li>x<li>y</ol></ol>", "4. 2. x\n   1. y\n"},
      // Nothing written before the list: an empty paragraph, whitespace, a comment, a div.
      {"<ul><li>\n <p></p> <!-- c -->\n<ul><li>x</ul></ul>", "* * x\n"},
      {"<ul><li><div><ul><li>x</ul></div></ul>", "* * x\n"},
      // An empty inner list or item leaves the marker for the text after it.
      {"<ul><li><ul></ul>text</ul>", "* text\n"},
      {"<ul><li><ul><li></li><li>x</ul></ul>", "* * x\n"},
      {"<ul><li><table><tr><td>a<td>b<tr><td>c<td>d</table><li>e</ul>", "* a\tb\n  c\td\n* e\n"},
      {"<ul><li><table><tr><td> <td><tr><td>c</table>after</ul>", "* c\n\n  after\n"},
      // A preformatted block keeps its lines: the first with text after the marker, the rest at
      // the item's indent with their own blanks, blank lines before the marker where they are.
      {"<ul><li><pre>  code\n more</pre></ul>", "*   code\n   more\n"},
      {"<ol><li>a<li><pre>\n\nx\n\n y</pre></ol>", "1. a\n\n2. x\n\n    y\n"},
      {"<ul><li><pre>\n\n</pre>after</ul>", "* after\n"},
      // An item inside preformatted text gives its marker to the line it ends.
      {"<pre>a<ul><li>x</ul>b</pre>", "a\n* x\nb\n"},
      {"<ol><li><h2>Title</h2><p>text</ol>", "1. Title\n   -----\n\n   text\n"},
      {"<ul><li><h3>Minor</h3></ul>", "* Minor\n"},
      {"<ul><li><blockquote>q</blockquote></ul>", "*     q\n"},
      {"<ul><li><dl><dt>t<dd>d</dl></ul>", "* t\n      d\n"},
      // With a width, continuation lines fit it under the text, and a long word stays with its
      // marker.
      {"<ol><li>a<li><ol><li>one two three four<li>y</ol></ol>",
       "1. a\n2. 1. one two\n      three four\n   2. y\n", false, TextEncoding::Utf8, 16},
      {"<ul><li><table><tr><td>a<td>b b b b b b b<tr><td>c<td>d</table></ul>",
       "* a  b b b b\n     b b b\n  c  d\n", false, TextEncoding::Utf8, 12},
      {"<ul><li><pre>  a long line kept</pre></ul>", "*   a long line kept\n", false,
       TextEncoding::Utf8, 8},
      {"<ul><li>extraordinarily long</ul>", "* extraordinarily\n  long\n", false,
       TextEncoding::Utf8, 10},
      {"<ol start=9><li><ol start=99><li>x<li value=5>y</ol><li>z</ol>",
       "9. 99. x\n   5. y\n10. z\n", false, TextEncoding::Utf8, 10},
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
      // Elements left open around a table, such as <a id=x/> written as XML, are not ended
      // from inside its cells.
      {"<div><a id=x/><table><tr><td><a href=u><code>tar</code></a><td><a>V:1</a></tr>"
       "<tr><td>a<td>b</table></div>",
       "tar\tV:1\na\tb\n"},
      {"<div>x<table><tr><td>a</div>b<td>c</div></span><tr><td>d</table>y</div>z",
       "x\n\nab\tc\nd\n\ny\nz\n"},
      {"<p><a href=o>o<table><tr><td><a href=i>i</a> j<td>k</table></a>",
       "o[1]\n\ni[2] j\tk\n\nReferences\n\n1. o\n2. i\n", true},
      {"<a href=o><table><tr><td><a href=i>i</a> j<td>k</table></a>",
       "[1]i[2] j\tk\n\nReferences\n\n1. o\n2. i\n", true},
      // An item or term in a cell is the cell's own and ends none outside the table.
      {"<ul><li>o<table><tr><td>a<li>x<td>b</table>t<li>n</ul>",
       "* o\n\n  a\n  * x\n  b\n\n  t\n* n\n"},
      {"<dl><dt>t<dd><table><tr><td>a<dt>x<td>b</table>u</dl>", "t\n    a x\tb\n\n    u\n"},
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
       "x\nn1\n\n    q\n\ny\nz\n"},
      // The outer cell's text stands apart from the nested table's, whose rows before the one
      // with blocks stay table rows, empty cells before a cell kept.
      {"<table><tr><td>outer <table><tr><td><p>a</p><p>b</p></td></tr></table></td></tr></table>",
       "outer\n\na\n\nb\n"},
      {"<table><tr><td>outer <table><tr><td>first<p>a</p></td></tr></table></td></tr></table>",
       "outer\nfirst\n\na\n"},
      {"<table><tr><td>a<td>x<table><caption>c</caption><tr><td><td>e<td><tr><td><td><tr><td>n1"
       "<td>n2 <table><tr><td>d1<td>d2<tr><td>d3<td><p>q</table>w</table>y<td>z</table>after",
       "a\nx\nc\n\te\nn1\nn2\nd1\td2\nd3\n\nq\n\nw\n\ny\nz\n\nafter\n"},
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
      // A prepended mark joins the character after it, in whatever piece that comes.
      {"<h2>\xD8\x85\rm</h2>", "\xD8\x85 m\n--\n"},
      {"<h2>\xD8\x85<b>m</b></h2>", "\xD8\x85m\n-\n"},
      // The ASCII around the other characters counts a column a byte, but for the character
      // a mark or a prepended character joins.
      {"<h1>Title \xC2\xB6</h1>", "Title \xC2\xB6\n=======\n"},
      {"<h1>abe\xCC\x81</h1>", "abe\xCC\x81\n===\n"},
      {"<h1>ab\xD8\x85m cd</h1>", "ab\xD8\x85m cd\n======\n"},
      {"<h1>a\xE6\x97\xA5"
       "b \xC3\xA9 c</h1>",
       "a\xE6\x97\xA5"
       "b \xC3\xA9 c\n========\n"},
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
