/*
 * Puts prompts on screen as Qt dialogs owned by the modal or active window of the moment.
 * Messages, questions and file choices run a nested event loop and return once the user has
 * answered, so other events are handled meanwhile; a notice returns at once and its box stays
 * until closed. The three file choices share RunFileDialog, which keeps the folder of an accepted
 * file in UiStateStore for the next dialog with the same filter.
 */
#include "toolkit/QtPrompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStringList>
#include <QUrl>
#include <algorithm>

#include "toolkit/DialogFont.h"
#include "toolkit/RememberedValues.h"

namespace toolkit {
namespace {

// The modal widget comes first because it blocks the other windows: a box owned by one of those
// could end up behind it. With neither, the result is null and the dialog has no owner.
QWidget* DialogOwner()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// "*.a; *.b" becomes "*.a *.b", the separator Qt expects. "*.*" becomes "*", since read literally
// it would miss names without a dot.
QString QtPatterns(const QString& patterns)
{
    QStringList out;
    for (const QString& p : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = p.trimmed();
        out << (trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
    }
    return out.join(QLatin1Char(' '));
}

// Qt sizes a message box to its text alone, so a short message cuts the caption off: the box
// is made wide enough for the whole caption beside the title bar's icon and buttons.
void FitCaption(QMessageBox& box)
{
    constexpr int kTitleBarExtras = 160;
    // Measured in the box's own font, so setFont has to come before. The extra quarter allows for
    // a title bar drawn in another font: a caption of 200 pixels gives 200 * 5 / 4 + 160 = 410.
    const int width = QFontMetrics(box.font()).horizontalAdvance(box.windowTitle()) * 5 / 4 + kTitleBarExtras;
    // A spacer of no height in a new last row, across every column, widens the layout without
    // moving the text or buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

}  // namespace

QtPrompter::QtPrompter(std::string defaultCaption) : m_defaultCaption(std::move(defaultCaption)) {}

// The pointer is null when no notice is up, and deleting null does nothing.
QtPrompter::~QtPrompter() { delete m_notice; }

void QtPrompter::ShowMessage(const std::string& text, const std::string& caption)
{
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(caption.empty() ? m_defaultCaption : caption),
                    QString::fromStdString(text), QMessageBox::Ok, DialogOwner());
    box.setFont(DialogFont(9));
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    FitCaption(box);
    box.exec();
}

void QtPrompter::ShowNotice(const std::string& text)
{
    // Closing the box deletes it, and the QPointer then turns null by itself. So a box still up is
    // reused with its caption and owner, and a closed one is built anew.
    if (!m_notice) {
        m_notice = new QMessageBox(QMessageBox::Information, QString::fromStdString(m_defaultCaption), QString(),
                                   QMessageBox::Ok, DialogOwner());
        m_notice->setFont(DialogFont(9));
        m_notice->button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        m_notice->setWindowModality(Qt::NonModal);
        m_notice->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_notice->setText(QString::fromStdString(text));
    m_notice->show();
    m_notice->raise();
}

std::string QtPrompter::ChooseFile(const std::string& filter)
{
    // An open-style dialog that also takes a name not yet on disk.
    return RunFileDialog(filter, FileDialog::Open);
}

std::string QtPrompter::ChooseSaveFile(const std::string& filter) { return RunFileDialog(filter, FileDialog::Save); }

std::string QtPrompter::ChooseFileToWrite(const std::string& filter)
{
    return RunFileDialog(filter, FileDialog::SaveUnasked);
}

int QtPrompter::AskChoice(const std::string& text, const std::vector<std::string>& choices)
{
    QMessageBox box(QMessageBox::Question, QString::fromStdString(m_defaultCaption), QString::fromStdString(text),
                    QMessageBox::NoButton, DialogOwner());
    box.setFont(DialogFont(9));
    // Kept in the order of `choices`, because the platform's style may arrange the buttons
    // differently on screen.
    std::vector<QPushButton*> buttons;
    for (const std::string& choice : choices)
        buttons.push_back(box.addButton(QString::fromStdString(choice), QMessageBox::AcceptRole));
    if (!buttons.empty())
        box.setDefaultButton(buttons.front());
    // "取消", Escape and the close box dismiss the question: nothing chosen.
    QPushButton* dismiss = box.addButton(QMessageBox::Cancel);
    dismiss->setText(QStringLiteral("取消"));
    box.setEscapeButton(dismiss);
    FitCaption(box);
    box.exec();
    // The index is that of the clicked button in the list: the third choice returns 2. The dismiss
    // button is not in the list, so it gives -1, as does an empty `choices`.
    const auto chosen = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    return chosen == buttons.end() ? -1 : static_cast<int>(chosen - buttons.begin());
}

std::string QtPrompter::RunFileDialog(const std::string& filter, FileDialog kind)
{
    const bool save = kind != FileDialog::Open;
    // Each kind of file (the dialog's filter) opens in the folder it was last taken from.
    const QString folderKey =
        QStringLiteral("file_dialogs/") + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(filter)));
    QFileDialog dialog(DialogOwner(), save ? QStringLiteral("另存为") : QStringLiteral("打开"),
                       UiStateStore().value(folderKey).toString(), QtFileFilter(filter));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Save has Qt ask before an existing file is taken; here its name comes back without that
    // question.
    if (kind == FileDialog::SaveUnasked)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Cancelling returns an empty string and leaves the remembered folder as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().first();
    UiStateStore().setValue(folderKey, QFileInfo(chosen).absolutePath());
    return chosen.toStdString();
}

QString QtFileFilter(const std::string& filter)
{
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    // Names and patterns alternate. "Name (*.x)|*.x||" splits into four parts, the last two empty:
    // the first pair becomes "Name (*.x)" and the second stops the loop. A last part without a
    // partner is ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i].trimmed();
        const QString patterns = QtPatterns(parts[i + 1]);
        if (name.isEmpty() || patterns.isEmpty())
            break;  // the "||" that ends the list
        // Qt reads the patterns from the parentheses, so the Windows ones shown there go.
        if (const qsizetype open = name.lastIndexOf(QLatin1Char('(')); open > 0 && name.endsWith(QLatin1Char(')')))
            name = name.left(open).trimmed();
        filters << name + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

}  // namespace toolkit
