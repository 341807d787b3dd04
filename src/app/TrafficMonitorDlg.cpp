#include "app/TrafficMonitorDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "app/TrafficCellDelegate.h"
#include "app/TrafficModel.h"
#include "decode/TrafficFormat.h"
#include "platform/Prompt.h"
#include "toolkit/DialogFont.h"

namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// The name as typed, with the format's extension when it has none.
std::string WithExtension(std::string path, const char* extension)
{
    // A dot counts only after the last slash: "/a.b/log" has its dot at 2 and its slash at 4, so
    // it still gets the extension, while "log.txt" stays as it is.
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        path += extension;
    return path;
}

}  // namespace

CTrafficMonitorDlg::CTrafficMonitorDlg(CTrafficModel& model, QWidget* parent)
    : QWidget(parent, Qt::Window), m_model(model), m_filter(this)
{
    setWindowTitle(Utf8(kTitle));
    setFont(toolkit::DialogFont(9));
    m_filter.setSourceModel(&model);
    m_model.SetViewed(true);

    m_direction = new QComboBox(this);
    m_direction->addItems({Utf8("全部方向"), Utf8("发送"), Utf8("接收")});
    m_protocol = new QComboBox(this);
    m_protocol->addItem(Utf8("全部协议"));
    for (int p = 0; p < kTrafficProtocolCount; ++p)
        m_protocol->addItem(Utf8(ProtocolName(static_cast<TrafficProtocol>(p))));
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(Utf8("搜索"));
    m_search->setClearButtonEnabled(true);
    m_pause = new QPushButton(Utf8("暂停"), this);
    m_pause->setCheckable(true);
    m_clear = new QPushButton(Utf8("清空"), this);
    m_copy = new QPushButton(Utf8("复制"), this);
    m_saveLog = new QPushButton(Utf8("保存日志"), this);
    m_saveCsv = new QPushButton(Utf8("保存CSV"), this);

    m_table = new QTableView(this);
    m_table->setModel(&m_filter);
    m_table->setItemDelegate(new CTrafficCellDelegate(m_table));
    // Unkerned, as the delegate draws most cells, so that every cell is spaced alike.
    QFont cells = m_table->font();
    cells.setKerning(false);
    m_table->setFont(cells);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideNone);
    // Fixed heights and widths: nothing is measured per row, whatever the row count.
    QHeaderView* rows = m_table->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(m_table->fontMetrics().height() + 4);
    QHeaderView* columns = m_table->horizontalHeader();
    columns->setStretchLastSection(true);
    const int widths[] = {90, 95, 45, 80, 130, 420};
    for (int c = 0; c < CTrafficModel::BytesColumn; ++c)
        m_table->setColumnWidth(c, widths[c]);

    m_status = new QLabel(this);

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_direction);
    bar->addWidget(m_protocol);
    bar->addWidget(m_search, 1);
    for (QPushButton* b : {m_pause, m_clear, m_copy, m_saveLog, m_saveCsv})
        bar->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_status);
    resize(1100, 520);

    connect(m_direction, &QComboBox::currentIndexChanged, this, [this](int i) {
        m_filter.SetDirection(i == 0 ? std::nullopt
                                     : std::optional(i == 1 ? LineDirection::Sent : LineDirection::Received));
        ShowCounts();
    });
    connect(m_protocol, &QComboBox::currentIndexChanged, this, [this](int i) {
        m_filter.SetProtocol(i <= 0 ? std::nullopt : std::optional(static_cast<TrafficProtocol>(i - 1)));
        ShowCounts();
    });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_filter.SetText(text);
        ShowCounts();
    });
    connect(m_pause, &QPushButton::toggled, this, [this](bool paused) {
        m_pause->setText(Utf8(paused ? "继续" : "暂停"));
        if (!paused)
            m_table->scrollToBottom();
        ShowCounts();
    });
    connect(m_clear, &QPushButton::clicked, this, [this] { m_model.Clear(); });
    connect(m_copy, &QPushButton::clicked, this, [this] { CopySelection(); });
    auto* copyKey = new QShortcut(QKeySequence::Copy, m_table);
    connect(copyKey, &QShortcut::activated, this, [this] { CopySelection(); });
    connect(m_saveLog, &QPushButton::clicked, this, [this] { Save(false); });
    connect(m_saveCsv, &QPushButton::clicked, this, [this] { Save(true); });
    // New rows come in batches; the view follows them unless paused.
    connect(&m_filter, &QAbstractItemModel::rowsInserted, this, [this] {
        if (!m_pause->isChecked())
            m_table->scrollToBottom();
    });
    connect(&model, &CTrafficModel::countsChanged, this, [this] { ShowCounts(); });
    ShowCounts();
    m_table->scrollToBottom();
}

CTrafficMonitorDlg::~CTrafficMonitorDlg() { m_model.SetViewed(false); }

int CTrafficMonitorDlg::SourceRow(int shownRow) const
{
    return m_filter.mapToSource(m_filter.index(shownRow, 0)).row();
}

void CTrafficMonitorDlg::ShowCounts()
{
    // The text is rebuilt from the current state on each call, and a clause appears only when it
    // applies: 500 rows of which 20 pass the filter give "共 500 条，显示 20 条".
    QString text = Utf8("共 %1 条").arg(m_model.rowCount());
    if (m_filter.rowCount() != m_model.rowCount())
        text += Utf8("，显示 %1 条").arg(m_filter.rowCount());
    if (m_model.Dropped() > 0)
        text += Utf8("，已丢弃最早的 %1 条（上限 %2 条）").arg(m_model.Dropped()).arg(m_model.RowCap());
    if (m_pause->isChecked())
        text += Utf8("，已暂停（仍在记录）");
    m_status->setText(text);
}

void CTrafficMonitorDlg::CopySelection()
{
    QModelIndexList selected = m_table->selectionModel()->selectedRows();
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::string text;
    for (const QModelIndex& index : selected)
        text += TrafficLine(m_model.Frame(m_filter.mapToSource(index).row())) + "\n";
    QApplication::clipboard()->setText(QString::fromStdString(text));
}

std::string CTrafficMonitorDlg::ShownText() const
{
    std::string text;
    // Uses the same TrafficLine and line end as the text branch of SaveShown; change the two
    // together.
    for (int r = 0; r < m_filter.rowCount(); ++r)
        text += TrafficLine(m_model.Frame(SourceRow(r))) + "\n";
    return text;
}

void CTrafficMonitorDlg::Save(bool csv)
{
    // An empty path means there is nothing to save to, and the method ends without a message.
    const std::string chosen = platform::ChooseSaveFile(csv ? kCsvFilter : kLogFilter);
    if (!chosen.empty())
        SaveShown(WithExtension(chosen, csv ? ".csv" : ".txt"), csv);
}

bool CTrafficMonitorDlg::SaveShown(const std::string& path, bool csv)
{
    // A temporary file renamed into place: a failure leaves an earlier file as it was.
    QSaveFile file(QString::fromStdString(path));
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok && csv) {
        // The byte order mark tells spreadsheet programs the file is UTF-8.
        const std::string head = "\xEF\xBB\xBF" + TrafficCsvHeader() + "\r\n";
        ok = file.write(head.data(), static_cast<qint64>(head.size())) == static_cast<qint64>(head.size());
    }
    for (int r = 0; ok && r < m_filter.rowCount(); ++r) {
        const TrafficFrame f = m_model.Frame(SourceRow(r));
        const std::string line = csv ? TrafficCsvRow(f) + "\r\n" : TrafficLine(f) + "\n";
        ok = file.write(line.data(), static_cast<qint64>(line.size())) == static_cast<qint64>(line.size());
    }
    if (ok && file.commit())
        return true;
    platform::ShowMessage("无法保存通信记录: " + path + "\n" + file.errorString().toStdString());
    return false;
}
