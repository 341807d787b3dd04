// Qt's own dialogs among the console's Chinese texts: their buttons in Chinese, message box
// captions in full, read-only edits that look read-only.
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <functional>
#include <gtest/gtest.h>

#include "resources/Dialog130CameraControlIds.h"
#include "resources/Dialog135CodeDownloadIds.h"
#include "resources/ResourceIds.h"
#include "resources/Strings.h"
#include "support/CaseName.h"
#include "support/TempFolder.h"
#include "toolkit/Dialog.h"
#include "toolkit/QtPrompter.h"
#include "toolkit/QtTranslations.h"

namespace {

// `user` is the locale name passed to QtTextsLocale, `texts` the locale name expected back.
struct LocaleCase {
    const char* name;
    const char* user;
    const char* texts;
};

class QtTextsLocaleTest : public testing::TestWithParam<LocaleCase> {};

TEST_P(QtTextsLocaleTest, ChineseVariantOrSimplified)
{
    EXPECT_EQ(toolkit::QtTextsLocale(QLocale(QString::fromLatin1(GetParam().user))).name().toStdString(),
              GetParam().texts);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Locales, QtTextsLocaleTest,
                         testing::Values(LocaleCase{"english_user_gets_simplified", "en_US", "zh_CN"},
                                         LocaleCase{"c_locale_gets_simplified", "C", "zh_CN"},
                                         LocaleCase{"taiwan_user_keeps_traditional", "zh_TW", "zh_TW"},
                                         LocaleCase{"mainland_user", "zh_CN", "zh_CN"}), CaseName());
// clang-format on

// Qt's translations installed for the test, removed again after it.
class QtTranslationsTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_translator = toolkit::InstallQtTranslations(QLocale(QLocale::English, QLocale::UnitedStates));
        ASSERT_NE(m_translator, nullptr)
            << "Qt's translations are missing (scripts/setup installs qt6-translations-l10n)";
    }
    void TearDown() override
    {
        if (m_translator) {
            QCoreApplication::removeTranslator(m_translator);
            delete m_translator;
        }
    }

    QTranslator* m_translator = nullptr;
};

TEST_F(QtTranslationsTest, MessageBoxButtonsReadChinese)
{
    // The box is built after SetUp because Qt looks up the standard buttons' texts when it creates
    // them. It need not be shown for them to be read.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("标题"), QStringLiteral("内容"),
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Save | QMessageBox::Open);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
    EXPECT_EQ(box.button(QMessageBox::Save)->text(), QStringLiteral("保存"));
    EXPECT_EQ(box.button(QMessageBox::Open)->text(), QStringLiteral("打开"));
}

// `accept` is the label expected on the accepting button, which changes with the mode.
struct FileDialogCase {
    const char* name;
    QFileDialog::AcceptMode mode;
    const char* accept;
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second testing::Test
// base beside the one from QtTranslationsTest.
class FileDialogButtonsTest : public QtTranslationsTest, public testing::WithParamInterface<FileDialogCase> {};

TEST_P(FileDialogButtonsTest, ButtonsReadChinese)
{
    QFileDialog dialog(nullptr, QStringLiteral("打开"));
    // A native dialog would have no Qt button box to find, so the search below relies on Qt's own
    // widgets.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(GetParam().mode);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    // Without the mnemonic Qt's Chinese texts append, "打开(&O)".
    QStringList texts;
    // The pattern drops a whole "(&O)" group first and otherwise a lone "&": "打开(&O)" becomes
    // "打开", and "&Open" becomes "Open".
    for (QAbstractButton* button : buttons->buttons())
        texts << button->text().remove(QRegularExpression(QStringLiteral("\\(&.\\)|&")));
    EXPECT_TRUE(texts.contains(QString::fromUtf8(GetParam().accept))) << texts.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("取消"))) << texts.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("打开"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Modes, FileDialogButtonsTest,
                         testing::Values(FileDialogCase{"open", QFileDialog::AcceptOpen, "打开"},
                                         FileDialogCase{"save", QFileDialog::AcceptSave, "保存"}), CaseName());
// clang-format on

constexpr qint64 kAnswerLimitMs = 10000;

// Answers the modal `Dialog` the prompter opens, every 10 ms until it closes. A dialog still open
// kAnswerLimitMs after the answers began fails the test and is rejected, so that the prompter
// returns rather than the test hanging until ctest's time-out.
template <class Dialog>
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(Dialog&)> answer) : m_answer(std::move(answer))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start(10);
        m_since.start();
    }

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!m_since.hasExpired(kAnswerLimitMs)) {
            if (auto* dialog = qobject_cast<Dialog*>(modal))
                m_answer(*dialog);
            return;
        }
        // Whatever is up, a question the answer raised included.
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            ADD_FAILURE() << dialog->metaObject()->className() << " \"" << dialog->windowTitle().toStdString()
                          << "\" still open " << kAnswerLimitMs << " ms after the answers began: it did not take them";
            dialog->reject();
        }
    }

    std::function<void(Dialog&)> m_answer;
    QTimer m_timer;
    QElapsedTimer m_since;
};

// Takes `path` as typed into the name box. selectFile leaves the box alone while it has the
// focus, which it has once the platform has activated the dialog (the offscreen one does so
// soon after showing it); the dialog then took its folder for the answer and stayed open.
void AcceptFile(QFileDialog& dialog, const QString& path)
{
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    dialog.selectFile(path);
    QMetaObject::invokeMethod(&dialog, "accept");
}

TEST(QtPrompterMessage, WideEnoughForItsWholeCaption)
{
    toolkit::QtPrompter prompter{std::string(resources::kProductTitle)};
    int boxWidth = 0;
    int captionWidth = 0;
    QString caption;
    ModalAnswer<QMessageBox> closer([&](QMessageBox& box) {
        caption = box.windowTitle();
        boxWidth = box.width();
        captionWidth = box.fontMetrics().horizontalAdvance(caption);
        box.accept();
    });
    prompter.ShowMessage("短", "");
    EXPECT_EQ(caption.toStdString(), resources::kProductTitle);
    // The caption, the title bar's icon and its three buttons.
    EXPECT_GE(boxWidth, captionWidth + 120);
}

// Answers the next file dialog with `path`, after noting the folder it opened in.
QString AnswerFileDialog(toolkit::QtPrompter& prompter, const std::string& filter, const QString& path)
{
    QString openedIn;
    ModalAnswer<QFileDialog> answer([&](QFileDialog& dialog) {
        openedIn = dialog.directory().absolutePath();
        AcceptFile(dialog, path);
    });
    EXPECT_EQ(prompter.ChooseFile(filter), path.toStdString());
    return openedIn;
}

// The pages' file choices stay open dialogs; the logs and images we added are saved through
// a save dialog, which asks before replacing a file.
TEST(QtPrompterFiles, SaveDialogIsASaveDialog)
{
    TempFolder temp;
    const QString path = QString::fromStdString(temp.Make("logs")) + QStringLiteral("/traffic.txt");
    toolkit::QtPrompter prompter{std::string(resources::kProductTitle)};
    struct Seen {
        QString title;
        QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    };
    const auto answer = [&](bool save) {
        Seen seen;
        ModalAnswer<QFileDialog> answer([&](QFileDialog& dialog) {
            seen = {dialog.windowTitle(), dialog.acceptMode()};
            AcceptFile(dialog, path);
        });
        const std::string filter = "Text Files (*.txt)|*.txt||";
        EXPECT_EQ(save ? prompter.ChooseSaveFile(filter) : prompter.ChooseFile(filter), path.toStdString());
        return seen;
    };

    const Seen open = answer(false);
    EXPECT_EQ(open.title, QStringLiteral("打开"));
    EXPECT_EQ(open.mode, QFileDialog::AcceptOpen);
    const Seen save = answer(true);
    EXPECT_EQ(save.title, QStringLiteral("另存为"));
    EXPECT_EQ(save.mode, QFileDialog::AcceptSave);
}

// The curve record's file: a save dialog that leaves an existing file to the page's question.
TEST(QtPrompterFiles, FileToWriteIsASaveDialogThatDoesNotAskItself)
{
    TempFolder temp;
    const QString path = QString::fromStdString(temp.Make("curves")) + QStringLiteral("/result.txt");
    toolkit::QtPrompter prompter{std::string(resources::kProductTitle)};
    bool asksItself = true;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    ModalAnswer<QFileDialog> answer([&](QFileDialog& dialog) {
        mode = dialog.acceptMode();
        asksItself = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
        AcceptFile(dialog, path);
    });
    EXPECT_EQ(prompter.ChooseFileToWrite("Text Files (*.txt)|*.txt||"), path.toStdString());
    EXPECT_EQ(mode, QFileDialog::AcceptSave);
    EXPECT_FALSE(asksItself);
}

struct ChoiceCase {
    const char* name;
    int click;  // index of the choice clicked; -1 "取消", -2 Escape
    int answer;
};

class QtPrompterChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(QtPrompterChoice, AnswersTheChoiceOrNothing)
{
    toolkit::QtPrompter prompter{std::string(resources::kProductTitle)};
    QStringList buttons;
    ModalAnswer<QMessageBox> answer([&](QMessageBox& box) {
        if (!buttons.isEmpty())
            return;  // one click only
        for (QAbstractButton* b : box.buttons())
            buttons << b->text();
        if (GetParam().click == -2) {
            QTest::keyClick(&box, Qt::Key_Escape);
            return;
        }
        const QString wanted = GetParam().click < 0 ? QStringLiteral("取消") : buttons.value(GetParam().click);
        for (QAbstractButton* b : box.buttons())
            if (b->text() == wanted)
                b->click();
    });
    EXPECT_EQ(prompter.AskChoice("文件已存在", {"追加", "覆盖"}), GetParam().answer);
    EXPECT_TRUE(buttons.contains(QStringLiteral("追加")));
    EXPECT_TRUE(buttons.contains(QStringLiteral("覆盖")));
    EXPECT_TRUE(buttons.contains(QStringLiteral("取消")));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Clicks, QtPrompterChoice,
                         testing::Values(ChoiceCase{"First", 0, 0}, ChoiceCase{"Second", 1, 1},
                                         ChoiceCase{"Cancel", -1, -1}, ChoiceCase{"Escape", -2, -1}), CaseName());
// clang-format on

TEST(QtPrompterFiles, EachKindOfFileOpensWhereItWasLastTaken)
{
    TempFolder temp;
    const QString loaders = QString::fromStdString(temp.Make("loaders"));
    const QString records = QString::fromStdString(temp.Make("records"));
    // Descriptions and patterns alternate between the bars, and a double bar ends the list. The
    // filter is all that ChooseFile is told, so it is what must tell one kind of file from
    // another.
    const std::string loaderFilter = "Loader Files (*.ldr)|*.ldr|All Files (*.*)|*.*||";
    const std::string recordFilter = "Text Files (*.txt)|*.txt||";
    toolkit::QtPrompter prompter{std::string(resources::kProductTitle)};

    // The first two answers only teach the prompter a folder for each filter, so the folders they
    // opened in are ignored.
    AnswerFileDialog(prompter, loaderFilter, loaders + QStringLiteral("/boot.ldr"));
    AnswerFileDialog(prompter, recordFilter, records + QStringLiteral("/curve.txt"));
    // The records folder was used last, so a single folder shared by all filters would open there
    // and fail. Asking for loaders and then records again shows that each filter keeps its own.
    EXPECT_EQ(AnswerFileDialog(prompter, loaderFilter, loaders + QStringLiteral("/other.ldr")), loaders);
    EXPECT_EQ(AnswerFileDialog(prompter, recordFilter, records + QStringLiteral("/curve.txt")), records);
}

// `dialog` and `edit` are resource ids; `readOnly` says whether the edit is expected to blend into
// the dialog.
struct ReadOnlyCase {
    const char* name;
    int dialog;
    int edit;
    bool readOnly;
};

class ReadOnlyLookTest : public testing::TestWithParam<ReadOnlyCase> {};

TEST_P(ReadOnlyLookTest, ReadOnlyEditsSitOnTheDialogColour)
{
    toolkit::Dialog dialog(GetParam().dialog);
    dialog.Create();
    QWidget* edit = dialog.Control(GetParam().edit);
    ASSERT_NE(edit, nullptr);
    const QPalette& palette = edit->palette();
    // Base is the colour behind an edit's text, Window that of the dialog around it. Comparing the
    // equality with the flag checks both directions: read-only edits must match the dialog, and
    // the others must differ from it.
    EXPECT_EQ(palette.color(QPalette::Base) == palette.color(QPalette::Window), GetParam().readOnly);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Edits, ReadOnlyLookTest,
    testing::Values(
        ReadOnlyCase{"zoom_minimum", resources::kCameraControlDialog, resources::camera_control::kZoomMinEdit, true},
        ReadOnlyCase{"zoom_maximum", resources::kCameraControlDialog, resources::camera_control::kZoomMaxEdit, true},
        ReadOnlyCase{"set_value_takes_typing", resources::kCameraControlDialog,
                     resources::camera_control::kSetValueEdit, false},
        ReadOnlyCase{"receive_log", resources::kCodeDownloadDialog, resources::code_download::kReceiveBox, true},
        ReadOnlyCase{"send_text_takes_typing", resources::kCodeDownloadDialog, resources::code_download::kSendBox,
                     false}), CaseName());
// clang-format on

}  // namespace
