#include "widgets/standardbutton.h"

#include <gtest/gtest.h>

#include <QTest>

namespace veskor {
namespace {

TEST(StandardButton, StartsAt77By27AndIsAnOrdinaryButton) {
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

TEST(StandardButton, ADialogButtonStandsWhereItIsPutAndNeverTakesTheDefault) {
  QWidget form;
  QPushButton* button = NewDialogButton(&form, "okButton", QStringLiteral("OK"),
                                        QStyle::SP_DialogOkButton, {34, 218});
  EXPECT_EQ(button->parentWidget(), &form);
  EXPECT_EQ(button->objectName(), QStringLiteral("okButton"));
  EXPECT_EQ(button->text(), QStringLiteral("OK"));
  EXPECT_FALSE(button->icon().isNull());
  EXPECT_EQ(button->geometry(), QRect(34, 218, 77, 27));
  EXPECT_FALSE(button->autoDefault());
  EXPECT_FALSE(button->isDefault());
}

}  // namespace
}  // namespace veskor
