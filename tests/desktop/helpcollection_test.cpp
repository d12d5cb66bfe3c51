// The help project and its compiled collection: the context numbers against the project, a topic
// for every identifier the program asks for, the keywords, the contents tree, and pages whose
// links, anchors and pictures all resolve.
#include <gtest/gtest.h>

#include <QFile>
#include <QHelpContentItem>
#include <QHelpContentModel>
#include <QHelpEngine>
#include <QHelpEngineCore>
#include <QHelpLink>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QUrl>
#include <QXmlStreamReader>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop/helpsystem.h"
#include "desktop/helptopics.h"

namespace veskor {
namespace {

// The collection must hold exactly this one documentation, and files are listed under this name.
const QString kNamespace = QStringLiteral("org.veskor.help");

QString PageOf(const QUrl& url) {
  return url.path().section(u'/', -1);
}

// Opens the built collection afresh for each test that uses the fixture. A failed assertion in
// SetUp() keeps the test body from running, so the tests can use the engine without checking it.
class HelpCollection : public testing::Test {
 protected:
  void SetUp() override {
    engine = std::make_unique<QHelpEngineCore>(DefaultHelpCollection());
    // Set before setupData() opens the collection, so that the tests leave the built file as it
    // is.
    engine->setReadOnly(true);
    ASSERT_TRUE(engine->setupData()) << engine->error().toStdString();
    ASSERT_EQ(engine->registeredDocumentations(), QStringList{kNamespace});
  }
  // A file that is not in the collection gives an empty text, not an error.
  QString Text(const QUrl& url) const { return QString::fromUtf8(engine->fileData(url)); }
  QList<QUrl> Files(const QString& extension) const {
    return engine->files(kNamespace, QString(), extension);
  }

  std::unique_ptr<QHelpEngineCore> engine;
};

// The help context numbers the program uses, with the numbers they have always been and the
// pages they show.
struct ContextTopic {
  // context is the constant the program uses and number the same value written out again, so a
  // renumbered constant no longer matches.
  int context;
  int number;
  const char* page;
  const char* title;
};
// This table serves both the check of the project file and the check of the compiled collection,
// so a new context needs one row here.
constexpr ContextTopic kContextTopics[] = {
    {kHelpMainWindow, 1, "mainwindow.html", "The main window"},
    {kHelpOptions, 29, "options.html", "The Options dialog"},
    {kHelpDirectoryBrowser, 30, "dirbrowser.html", "Selecting a directory"},
    {kHelpFind, 31, "find.html", "Finding text"},
    {kHelpUnknownFileType, 47, "unknowntype.html", "Unknown file type"},
    {kHelpTodaysPages, 48, "todays.html", "Today's pages"},
};

TEST(HelpContexts, KeepTheirNumbersAndAreTheNumberedKeywordsOfTheHelpProject) {
  for (const ContextTopic& c : kContextTopics) {
    EXPECT_EQ(c.context, c.number) << c.page;
  }
  // Every keyword of the project whose identifier is a number is one of them, on its page.
  QFile project(QStringLiteral(VESKOR_HELP_PROJECT));
  ASSERT_TRUE(project.open(QIODevice::ReadOnly)) << VESKOR_HELP_PROJECT;
  QXmlStreamReader xml(&project);
  std::map<int, std::string> numbered;
  // The loop also ends on malformed XML, which is why hasError() is asked afterwards; otherwise a
  // project read only in part could pass for a complete one.
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"keyword") {
      continue;
    }
    bool isNumber = false;
    // An id that is a name, or no id at all, leaves isNumber false, and the keyword is passed
    // over.
    const int number = xml.attributes().value(QLatin1StringView("id")).toInt(&isNumber);
    if (isNumber) {
      const std::string page =
          xml.attributes().value(QLatin1StringView("ref")).toString().toStdString();
      // emplace() does not replace an existing entry, so a false second means that the number was
      // already taken by another keyword.
      EXPECT_TRUE(numbered.emplace(number, page).second) << "two keywords for " << number;
    }
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  std::map<int, std::string> named;
  for (const ContextTopic& c : kContextTopics) {
    named.emplace(c.context, c.page);
  }
  // Comparing whole maps works both ways: a context without a keyword fails, and so does a
  // numbered keyword that the program does not know.
  EXPECT_EQ(numbered, named);
}

TEST_F(HelpCollection, EveryIdentifierTheProgramAsksForHasItsTopic) {
  struct Topic {
    std::string id;
    const char* page;
    const char* title;
  };
  // These two identifiers are help file names; the contexts are added below from the shared table.
  const Topic cases[] = {
      {"VESKOR11.HLP", "index.html", "VESKOR Help"},
      {"winhelp.hlp", "usinghelp.html", "How to use help"},
  };
  std::vector<Topic> topics(std::begin(cases), std::end(cases));
  for (const ContextTopic& c : kContextTopics) {
    // The collection knows a context by its decimal text, so 47 is looked up as "47".
    topics.push_back({std::to_string(c.context), c.page, c.title});
  }
  for (const Topic& c : topics) {
    const QList<QHelpLink> found = engine->documentsForIdentifier(QString::fromStdString(c.id));
    // Exactly one, since with two topics the identifier would no longer decide which page to show.
    ASSERT_EQ(found.size(), 1) << c.id;
    EXPECT_EQ(PageOf(found[0].url), QString::fromLatin1(c.page)) << c.id;
    const QString text = Text(found[0].url);
    // The raw HTML is searched, so the title must stand directly between plain h1 tags, spelled as
    // in the table and with its apostrophe unescaped.
    EXPECT_TRUE(text.contains(QStringLiteral("<h1>") + QString::fromLatin1(c.title) +
                              QStringLiteral("</h1>")))
        << c.id;
  }
}

// Several keywords may share a page, but each must lead to a single place. Only the page name is
// compared here, not the anchor.
TEST_F(HelpCollection, KeywordsLeadToTheirPages) {
  const struct {
    const char* keyword;
    const char* page;
  } cases[] = {
      {"Open", "road.html"},
      {"Convert", "road.html"},
      {"Save As", "road.html"},
      {"Output directory", "road.html"},
      {"Edit menu", "menus.html"},
      {"Word Wrap", "menus.html"},
      {"Keys", "keys.html"},
      {"Option lights", "lights.html"},
      {"OEM output", "lights.html"},
      {"Same Directory", "lights.html"},
      {"Options dialog", "options.html"},
      {"Directory names", "options.html"},
      {"Browse", "dirbrowser.html"},
      {"Find", "find.html"},
      {"Find next", "find.html"},
      {"Match Case", "find.html"},
      {"Bookmarks", "bookmarks.html"},
      {"Printing", "printing.html"},
      {"Print Setup", "printing.html"},
      {"Unknown Filetype", "unknowntype.html"},
      {"Settings file", "files.html"},
      {"Work files", "files.html"},
      {"veskor-convert", "convert.html"},
      {"Topic Search", "usinghelp.html"},
      {"F1", "usinghelp.html"},
  };
  for (const auto& c : cases) {
    const QList<QHelpLink> links = engine->documentsForKeyword(QString::fromLatin1(c.keyword));
    ASSERT_EQ(links.size(), 1) << c.keyword;
    EXPECT_EQ(PageOf(links[0].url), QString::fromLatin1(c.page)) << c.keyword;
  }
}

TEST_F(HelpCollection, EveryLinkAnchorAndPictureResolves) {
  const QList<QUrl> pages = Files(QStringLiteral("html"));
  ASSERT_GE(pages.size(), 14);
  // Captures the value of an href or src attribute. Only values in double quotes are found, so the
  // pages have to be written that way to be covered.
  static const QRegularExpression reference(QStringLiteral(R"re((?:href|src)="([^"]*)")re"));
  // The word boundary keeps a longer word that merely ends in id from matching.
  static const QRegularExpression anchorId(QStringLiteral(R"re(\bid="([^"]*)")re"));
  // Counts the references found. Without the lower bound at the end, a pattern that matched
  // nothing would let the test pass with nothing examined.
  int checked = 0;
  for (const QUrl& page : pages) {
    const QString text = Text(page);
    ASSERT_FALSE(text.isEmpty()) << page.toString().toStdString();
    for (const QRegularExpressionMatch& m : reference.globalMatch(text)) {
      ++checked;
      // Relative links are resolved against the page that holds them: find.html#x in
      // doc/index.html becomes doc/find.html#x, and #x alone points into the page itself.
      const QUrl target = page.resolved(QUrl(m.captured(1)));
      const std::string where =
          page.toString().toStdString() + " -> " + m.captured(1).toStdString();
      // A link out to the web would have another scheme and fails here, so the help must be
      // readable without a network.
      ASSERT_EQ(target.scheme(), QStringLiteral("qthelp")) << where;
      // The fragment names a place inside the file, so it is taken off before the file is looked
      // up.
      const QUrl file = target.adjusted(QUrl::RemoveFragment);
      ASSERT_FALSE(engine->fileData(file).isEmpty()) << where;
      if (target.hasFragment()) {
        QSet<QString> ids;
        for (const QRegularExpressionMatch& id : anchorId.globalMatch(Text(file))) {
          ids.insert(id.captured(1));
        }
        EXPECT_TRUE(ids.contains(target.fragment())) << where;
      }
      if (m.captured(1).endsWith(QStringLiteral(".png"))) {
        // Decoding the data shows that it really is a picture and not just a file with that name.
        EXPECT_FALSE(QImage::fromData(engine->fileData(file)).isNull()) << where;
      }
    }
  }
  // The pages link to each other far more often than this.
  EXPECT_GT(checked, 40);
}

TEST_F(HelpCollection, KeywordAnchorsExist) {
  // Every keyword of the index points at a page of the collection, at an anchor that exists.
  const QStringList keywords = {QStringLiteral("Tool bar"),   QStringLiteral("Status line"),
                                QStringLiteral("Split bar"),  QStringLiteral("Search Again"),
                                QStringLiteral("Popup menu"), QStringLiteral("Exit status")};
  // Unlike the keyword test above, this one requires a fragment and looks for the matching id in
  // the page's HTML.
  for (const QString& keyword : keywords) {
    const QList<QHelpLink> links = engine->documentsForKeyword(keyword);
    ASSERT_EQ(links.size(), 1) << keyword.toStdString();
    const QUrl url = links[0].url;
    ASSERT_TRUE(url.hasFragment()) << keyword.toStdString();
    EXPECT_TRUE(Text(url.adjusted(QUrl::RemoveFragment))
                    .contains(QStringLiteral("id=\"") + url.fragment() + u'"'))
        << keyword.toStdString();
  }
}

TEST(HelpContents, TheContentsTopicHoldsEveryPage) {
  // The full QHelpEngine is needed here, because the core engine used by the fixture has no
  // contents model.
  QHelpEngine engine(DefaultHelpCollection());
  engine.setReadOnly(true);
  ASSERT_TRUE(engine.setupData());
  QHelpContentModel* model = engine.contentModel();
  // The model builds its tree in the background, so the spy has to be connected before
  // createContents() starts the work; the wait then allows ten seconds.
  QSignalSpy created(model, &QHelpContentModel::contentsCreated);
  model->createContents(QString());
  ASSERT_TRUE(created.wait(10000));
  // The tree has a single top entry, under which the pages hang.
  ASSERT_EQ(model->rowCount(), 1);
  const QHelpContentItem* root = model->contentItemAt(model->index(0, 0));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->title(), QStringLiteral("VESKOR Help"));
  EXPECT_EQ(PageOf(root->url()), QStringLiteral("index.html"));
  QSet<QString> listed{PageOf(root->url())};
  // Only direct children are read, so a page nested deeper would be absent from listed and fail
  // the comparison.
  for (int i = 0; i < root->childCount(); ++i) {
    listed.insert(PageOf(root->child(i)->url()));
  }
  QSet<QString> pages;
  for (const QUrl& url : engine.files(kNamespace, QString(), QStringLiteral("html"))) {
    pages.insert(PageOf(url));
  }
  // Equal sets mean that no page is left out of the contents and no entry leads to a page that
  // does not exist. A page listed twice would not be noticed.
  EXPECT_EQ(listed, pages);
}

}  // namespace
}  // namespace veskor
