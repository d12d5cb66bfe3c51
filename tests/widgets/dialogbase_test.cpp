#include "widgets/dialogbase.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTest>

namespace veskor {
namespace {

TEST(DialogBase, TheCloseQuerySeesTheResultAndMayKeepTheFormOpen) {
  DialogBase form;
  bool allow = false;
  std::vector<int> asked;
  int closes = 0;
  form.SetOnCloseQuery([&](QObject* sender, bool& canClose) {
    EXPECT_EQ(sender, &form);
    EXPECT_TRUE(canClose);
    asked.push_back(form.result());
    canClose = allow;
  });
  form.SetOnClose([&](QObject*, CloseAction&) { ++closes; });
  form.show();
  form.accept();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(closes, 0);
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_TRUE(form.isVisible());
  allow = true;
  form.close();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(asked, (std::vector<int>{QDialog::Accepted, QDialog::Rejected, QDialog::Rejected}));
}

// Counts the steps each opening runs.
class CountingDialog : public DialogBase {
 public:
  int shows = 0;
  int activations = 0;
  // The showings there had been when the last activation step ran.
  int showsAtActivation = 0;

 protected:
  void OnShow() override { ++shows; }
  void OnActivate() override {
    ++activations;
    showsAtActivation = shows;
  }
};

TEST(DialogBase, EachOpeningShowsAndThenActivatesOnce) {
  CountingDialog form;
  form.show();
  EXPECT_EQ(form.shows, 1);
  EXPECT_EQ(form.activations, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(form.activations, 1);
  EXPECT_EQ(form.showsAtActivation, 1);

  // Activated again, as after a message box over it closes: no second activation step.
  QEvent activate(QEvent::WindowActivate);
  QCoreApplication::sendEvent(&form, &activate);
  QCoreApplication::processEvents();
  EXPECT_EQ(form.activations, 1);

  // Hidden before the event loop ran: that opening's activation step never comes.
  form.hide();
  form.show();
  form.hide();
  QCoreApplication::processEvents();
  EXPECT_EQ(form.shows, 2);
  EXPECT_EQ(form.activations, 1);

  form.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(form.shows, 3);
  EXPECT_EQ(form.activations, 2);
  EXPECT_EQ(form.showsAtActivation, 3);
}

}  // namespace
}  // namespace veskor
