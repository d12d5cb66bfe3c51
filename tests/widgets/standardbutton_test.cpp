#include "widgets/standardbutton.h"

#include <gtest/gtest.h>

#include <QTest>

namespace veskor {
namespace {

TEST(StdBtn, StartsAt77By27AndIsAnOrdinaryButton) {
  QWidget form;
  auto* button = new StandardButton(&form);
  EXPECT_EQ(button->size(), QSize(77, 27));
  EXPECT_EQ(button->text(), "");
  // A size given afterwards holds, as the Browse button's 63 by 23 does.
  button->setGeometry(241, 22, 63, 23);
  button->setText("Browse...");
  EXPECT_EQ(button->size(), QSize(63, 23));
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace veskor
