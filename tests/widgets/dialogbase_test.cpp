#include "widgets/dialogbase.h"

#include <gtest/gtest.h>

#include <QTest>

namespace veskor {
namespace {

TEST(DialogForm, TheCloseQuerySeesTheResultAndMayKeepTheFormOpen) {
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

}  // namespace
}  // namespace veskor
