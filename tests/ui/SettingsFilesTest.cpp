// Settings and layout files that the window cannot read as they are keep
// their bytes: the window starts with its defaults and says so when it
// cannot store its settings.
#include <QDial>

#include <algorithm>

#include "WindowFixture.h"

namespace {

// As an editor saves "Unicode" text: a byte-order mark and two bytes a character.
QByteArray Utf16(const char* utf8) {
  const QString text = QString::fromUtf8(utf8);
  return QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

}  // namespace

TEST_F(WindowTest, SettingsAndLayoutFilesSavedAsUtf16AreNotSavedOver) {
  const QByteArray settings = Utf16("[Misc]\r\nVolume=7\r\noptDisclaimerAgreed=1\r\noptmiTutorial1Show=0\r\n");
  const QByteArray layout = Utf16("[Form1]\r\nWidth=900\r\nrpbVolume.Value=33\r\n");
  WriteFile(QStringLiteral("kordalix.ini"), settings);
  WriteFile(QStringLiteral("WINLAYOUT.INI"), layout);
  Open();
  Form->show();
  ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
  EXPECT_EQ(Child<QDial>("rpbVolume")->value(), 10);  // the defaults
  EXPECT_TRUE(Action("optmiTutorial1Show")->isChecked());
  Form->close();
  Close();
  EXPECT_EQ(ReadFile(QStringLiteral("kordalix.ini")), settings);
  EXPECT_EQ(ReadFile(QStringLiteral("WINLAYOUT.INI")), layout);
  const auto messages = Messages();
  EXPECT_NE(std::find(messages.begin(), messages.end(),
                      QStringLiteral("Sorry, I could not write setting file in ") + Folder()),
            messages.end());
}
