/*
 * Feeds a table view with the frames a recorder cuts. The recorder's callback queues TakeReady on
 * the model's thread, which takes a limited batch and hands it to Append; that adds it at the end
 * and drops the oldest rows beyond the cap. A timer, started by Attach, has the recorder flush
 * frames that have gone quiet. Cell texts are not stored but formatted from the frame at each
 * request.
 */
#include "app/TrafficModel.h"

#include <QBrush>
#include <QColor>

#include "decode/TrafficFormat.h"
#include "decode/TrafficRecorder.h"

namespace {

const QColor kSentColour(0x00, 0x46, 0xB4);
const QColor kReceivedColour(0x00, 0x80, 0x3C);
const QColor kProblemColour(0xC8, 0x00, 0x00);

QString Text(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

CTrafficModel::CTrafficModel(size_t rowCap, QObject* parent)
    : QAbstractTableModel(parent), m_quietTimer(this), m_rowCap(rowCap)
{
    m_quietTimer.setInterval(kQuietFlushMs);
    connect(&m_quietTimer, &QTimer::timeout, this, [this] {
        if (m_recorder)
            m_recorder->FlushQuiet(LineStamp::Now());
    });
}

void CTrafficModel::Attach(CTrafficRecorder& recorder)
{
    // Set before the callback is registered, since TakeReady does nothing without a recorder.
    m_recorder = &recorder;
    // One queued call until the rows are taken, from whichever thread cut them: the call
    // is dropped with the model if it has gone by then.
    recorder.SetReadyCallback([this] { QMetaObject::invokeMethod(this, [this] { TakeReady(); }, Qt::QueuedConnection); });
    m_quietTimer.start();
}

void CTrafficModel::TakeReady()
{
    if (!m_recorder)
        return;
    size_t dropped = 0;
    std::vector<TrafficFrame> rows = m_recorder->Take(kRowsPerTurn, &dropped);
    Append(std::move(rows), dropped);
}

// Trims the batch, makes room, then inserts, so the row count never passes the cap. With a cap of
// 10, 8 rows held and 12 arriving, the first 2 of the batch are skipped, all 8 old rows go, 10 are
// inserted and the dropped count grows by 10.
void CTrafficModel::Append(std::vector<TrafficFrame> rows, size_t dropped)
{
    m_dropped += dropped;
    // An empty batch must not reach beginInsertRows, whose last row would then lie before its
    // first; a loss is still announced.
    if (rows.empty()) {
        if (dropped)
            emit countsChanged();
        return;
    }
    size_t skip = 0;
    if (rows.size() > m_rowCap) {
        skip = rows.size() - m_rowCap;
        m_dropped += skip;
    }
    const size_t incoming = rows.size() - skip;
    if (m_rows.size() + incoming > m_rowCap) {
        const size_t drop = m_rows.size() + incoming - m_rowCap;
        // Qt's row ranges include both ends, hence the minus 1. The removal is closed before the
        // insertion opens, so that views follow each change with the right row numbers.
        beginRemoveRows({}, 0, static_cast<int>(drop) - 1);
        m_rows.erase(m_rows.begin(), m_rows.begin() + static_cast<std::ptrdiff_t>(drop));
        endRemoveRows();
        m_dropped += drop;
    }
    const int first = static_cast<int>(m_rows.size());
    beginInsertRows({}, first, first + static_cast<int>(incoming) - 1);
    for (size_t i = skip; i < rows.size(); ++i)
        m_rows.push_back(std::move(rows[i]));
    endInsertRows();
    emit countsChanged();
}

void CTrafficModel::Clear()
{
    beginResetModel();
    m_rows.clear();
    // The dropped count restarts with the rows; frames still held by the recorder are not touched.
    m_dropped = 0;
    endResetModel();
    emit countsChanged();
}

int CTrafficModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and the cells of a table have no child rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CTrafficModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

// Display, tooltip and the text search of CTrafficFilter share this function, so a search matches
// what the cell shows.
QString CTrafficModel::ColumnText(const TrafficFrame& f, int column)
{
    switch (column) {
    case TimeColumn: return Text(TrafficTime(f));
    case ClockColumn: return Text(TrafficClock(f));
    case DirectionColumn: return QString::fromUtf8(DirectionName(f));
    case ProtocolColumn: return QString::fromUtf8(ProtocolName(f.protocol));
    case NameColumn: return Text(f.name);
    case FieldsColumn: return Text(TrafficFields(f));
    case BytesColumn: return Text(TrafficHex(f));
    default: return {};
    }
}

QVariant CTrafficModel::data(const QModelIndex& index, int role) const
{
    // Frame does no range check, so a row past the end has to be stopped here.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TrafficFrame& f = Frame(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return ColumnText(f, index.column());
    case Qt::ForegroundRole:
        // A problem colours only the name and the fields; the direction cell keeps its sent or
        // received colour, and port events have none.
        if (!f.problem.empty() && (index.column() == NameColumn || index.column() == FieldsColumn))
            return QBrush(kProblemColour);
        if (index.column() == DirectionColumn && f.protocol != TrafficProtocol::Port)
            return QBrush(f.direction == LineDirection::Sent ? kSentColour : kReceivedColour);
        return {};
    case Qt::TextAlignmentRole:
        return index.column() == TimeColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
        return {};
    }
}

QVariant CTrafficModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The titles stand in the order of the Column enum. A column added there needs its title here,
    // because the section is checked against ColumnCount and not against this array.
    static const char* const kTitles[] = {"时间(ms)", "时钟", "方向", "协议", "名称", "字段", "原始数据"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return QString::fromUtf8(kTitles[section]);
}
