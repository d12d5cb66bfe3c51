// The markup pass of --html5: tags by their names whatever their attributes, quotes, comments,
// and the content of script, style, template and title left out, also across buffer refills.
#include <gtest/gtest.h>

#include <string>

#include "engine/html5/passes.h"
#include "tests/engine/legacy/run_pass.h"
#include "tests/support/bytes.h"
#include "tests/support/tempdir.h"

namespace veskor {
namespace {

// Small pages go through Html5StripMarkup, and the bytes that come out are compared with the
// expected ones. ExpectAll runs a table of cases with the default sizes and then with tiny chunks
// and buffers, so a result that depends on where the input is cut shows up. The tests for a split
// end tag and for the file form choose their own sizes and call the pass without that table.
const std::string kRule = "\r\n" + std::string(74, '-') + "\r\n";

// By default the source hands over its bytes without a limit per read, which leaves the buffer
// size alone to decide where the refills fall.
std::string Strip(const std::string& input, bool showHref = false, std::size_t chunk = SIZE_MAX,
                  std::size_t buffer = kPassBufferSize) {
  return test::RunPass([=](PassInput& in, PassOutput& out) { Html5StripMarkup(in, out, showHref); },
                       input, chunk, buffer);
}

struct Case {
  std::string in;
  std::string out;
  bool showHref = false;
};

void ExpectAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(test::Printable(Strip(c.in, c.showHref)), test::Printable(c.out))
        << test::Printable(c.in);
    // Every refill point crossed: the source a byte at a time, the buffer a byte or three.
    for (const auto& [chunk, buffer] :
         {std::pair<std::size_t, std::size_t>{1, 1}, {1, 3}, {2, 5}}) {
      // When the check above holds and this one fails, the pass loses something at a refill, and
      // the message tells which sizes did it.
      EXPECT_EQ(test::Printable(Strip(c.in, c.showHref, chunk, buffer)), test::Printable(c.out))
          << test::Printable(c.in) << " chunk " << chunk << " buffer " << buffer;
    }
  }
}

TEST(Html5Markup, TagsByTheirNames) {
  // Line ends of neighbouring tags add up: </h1><h6> writes two. A tab goes between the cells of a
  // row, not before the first, whether or not </td> is there. A quote inside an unquoted value
  // does not hide '>', so in href=x="y>z"> the tag ends after y. The case with NUL bytes gives its
  // length, 21, because the literal would otherwise end at its first NUL.
  ExpectAll({
      {"<p class=x>One", "\r\nOne"},
      {"<P ALIGN=CENTER>One</P>Two", "\r\nOne\r\nTwo"},
      {"a<br/>b<BR>c<br class='x'>d</br>e", "a\r\nb\r\nc\r\nd\r\ne"},
      {"<li id=a>One<li>Two", "\r\n * One\r\n * Two"},
      {"<ul><li>a</li><li>b</li></ul>", "\r\n\r\n * a\r\n * b\r\n"},
      {"<hr>", kRule},
      {"<hr/>x<HR size=2>", kRule + "x" + kRule},
      {"<div><h1>T</h1><h6 id=z>u</h6></div>", "\r\n\r\nT\r\n\r\nu\r\n\r\n"},
      {"<blockquote>q</blockquote><pre>p</pre>", "\r\nq\r\n\r\np\r\n"},
      {"<table><tr><td>a<td>b</td><th>c</tr><tr><td>d</table>", "\r\n\r\na\tb\tc\r\nd\r\n"},
      {"<span class=\"a>b\">x</span>", "x"},
      {"<img alt='>' src=x>y", "y"},
      {"<p title=\"a'b>\">x", "\r\nx"},
      {"<a href=x=\"y>z\">w", "z\">w"},
      {"<em>e</em> <b>b</b> <i>i</i>", "e b i"},
      // A NUL makes another name.
      {std::string("<p\0>x<br\0>y<hr\0\0\0\0\0\0>", 21), "xy"},
      {"a < b and c <= d", "a < b and c <= d"},
      {"a <3 b", "a <3 b"},
      {"x<", "x<"},
      {"x</", "x</"},
      {"x</>y", "xy"},
      {"x</ y>z", "xz"},
      {"<!DOCTYPE html><html lang=en>x", "x"},
      {"<?xml version='1.0'?>x", "x"},
      {"<p", ""},  // a tag the source ends in is dropped
      {"<p class='never closed", ""},
      {"x<br", "x"},
      {"x<hr", "x"},
      {"&amp; &#214; &mdash;", "&amp; &#214; &mdash;"},
  });
}

TEST(Html5Markup, LinksWithShowHref) {
  // The value is copied as written, with its quotes and references, and the first href wins. A '#'
  // in it, at the start or after a file name, leaves the link out.
  ExpectAll({
      {"see <a class=x href=\"next.htm\">next</a> page", "see A HREF=\"next.htm\"\r\nnext page",
       true},
      {"<A HREF='Page.HTM'>x</A>", "A HREF='Page.HTM'\r\nx", true},
      {"<a\r\nhref=u>x", "A HREF=u\r\nx", true},
      {"<a href='#top'>x", "x", true},
      {"<a href='p.htm#s'>x", "x", true},
      {"<a name=x>y", "y", true},
      {"<a href>y", "y", true},
      {"<a href='a.htm' href='b.htm'>y", "A HREF='a.htm'\r\ny", true},
      {"<a href='x?a=1&amp;b=2'>y", "A HREF='x?a=1&amp;b=2'\r\ny", true},
      {"<a href='next.htm'>next</a>", "next", false},
      {"<abbr href='x'>y", "y", true},
      {"<a href='never closed>", "", true},
  });
}

TEST(Html5Markup, CommentsEndAtTheirEnd) {
  // A '>' straight after the opening dashes already closes the comment, and so does "--!>", but
  // "-- >" with a blank does not. Without an end the rest of the page is dropped.
  ExpectAll({
      {"a<!-- b > c -->d", "ad"},
      {"a<!-- <p> -- > -->d", "ad"},
      {"a<!---->b", "ab"},
      {"a<!-->b", "ab"},
      {"a<!--->b", "ab"},
      {"a<!-- x --!>b", "ab"},
      {"a<!-- x ---->b", "ab"},
      {"a<!-- never closed <p> text", "a"},
      {"a<!x>b<![CDATA[c]]>d", "abd"},
  });
}

TEST(Html5Markup, ScriptStyleTemplateAndTitleLeftOut) {
  // The slash in <script src=x /> closes nothing, so the text after it is still script. The end
  // tag needs its whole name: </scripty> does not count, while blanks or a line end before '>' do
  // no harm.
  ExpectAll({
      {"a<script>if (x < y && z > 1) document.write('<p>hi</p>');</script>b", "ab"},
      {"a<SCRIPT type=\"text/javascript\">x</Script >b", "ab"},
      {"a<script>var s = '</scripty>';</script>b", "ab"},
      {"a<script>x</script\r\n>b", "ab"},
      {"a<script src=x />still script</script>b", "ab"},
      {"a<style>p > b { color: red }</style>b", "ab"},
      {"a<template><p>t</p></template>b", "ab"},
      {"<title lang=en>My page</title>Body", "Body"},
      {"<TITLE>a <b> c</TITLE>Body", "Body"},
      {"a<script>never closed <p> text", "a"},
      {"a<script>x</scr", "a"},
      {"a<script>x</script", "a"},
      {"a</script>b", "ab"},
  });
}

// "</script>" split at every place by the refills of a small buffer.
TEST(Html5Markup, ScriptEndSplitAcrossRefills) {
  // The script holds the end tag only in fragments, so a partial match carried wrongly over a
  // refill would let script text through.
  const std::string page = "before<script>var a = '<' + '/scr' + 'ipt>';</script>after";
  for (std::size_t buffer = 1; buffer <= 24; ++buffer) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{5}, buffer}) {
      EXPECT_EQ(Strip(page, false, chunk, buffer), "beforeafter")
          << "chunk " << chunk << " buffer " << buffer;
    }
  }
}

// A byte order mark is skipped by the file form only.
TEST(Html5Markup, FileFormSkipsTheByteOrderMark) {
  test::TempDir dir;
  const std::string source = dir.Write("in.htm", "\xEF\xBB\xBF<p>x");
  const std::string out = dir.File("out.txt");
  Html5StripMarkup(source, out, false, 3);
  EXPECT_EQ(test::ReadFileBytes(out), "\r\nx");
  // With 0 as the last argument the mark passes through as text; with 3, the mark's own length, it
  // is skipped.
  Html5StripMarkup(source, out, false, 0);
  EXPECT_EQ(test::ReadFileBytes(out), "\xEF\xBB\xBF\r\nx");
}

}  // namespace
}  // namespace veskor
