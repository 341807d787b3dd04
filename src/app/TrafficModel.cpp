/*
 * Feeds traffic rows from a recorder to the views in two steps. Keep adds rows to the store
 * without a word to the views; Show then trims the store to the cap and announces what is new.
 * m_shown is the number of rows the views know of, so it may lag behind m_rows between two calls
 * of Show. TakeReady and a single-shot timer decide when Show runs, and texts and colours are made
 * from a decoded frame when a view asks.
 */
#include "app/TrafficModel.h"

#include <QBrush>
#include <QColor>
#include <algorithm>

#include "decode/TrafficFormat.h"
#include "decode/TrafficRecorder.h"

namespace {

const QColor kSentColour(0x00, 0x46, 0xB4);
const QColor kReceivedColour(0x00, 0x80, 0x3C);
const QColor kProblemColour(0xC8, 0x00, 0x00);

// The length is passed along, so a zero byte does not end the text.
QString Text(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

CTrafficModel::CTrafficModel(size_t rowCap, QObject* parent)
    : QAbstractTableModel(parent), m_quietTimer(this), m_showTimer(this), m_rowCap(rowCap)
{
    m_quietTimer.setInterval(kQuietFlushMs);
    connect(&m_quietTimer, &QTimer::timeout, this, [this] {
        if (m_recorder)
            m_recorder->FlushQuiet(LineStamp::Now());
    });
    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(kShowIntervalMs);
    connect(&m_showTimer, &QTimer::timeout, this, [this] {
        // Restarts only while there is news. After one idle interval it stays stopped, and that is
        // how TakeReady knows a quiet spell.
        if (static_cast<size_t>(m_shown) != m_rows.Size() || m_countsChanged) {
            Show();
            m_showTimer.start();
        }
    });
}

void CTrafficModel::Attach(CTrafficRecorder& recorder)
{
    m_recorder = &recorder;
    // One queued call until the rows are taken, from whichever thread cut them: the call
    // is dropped with the model if it has gone by then.
    recorder.SetReadyCallback([this] {
        QMetaObject::invokeMethod(
            this, [this] { TakeReady(); }, Qt::QueuedConnection);
    });
    m_quietTimer.start();
}

void CTrafficModel::TakeReady()
{
    if (!m_recorder)
        return;
    size_t dropped = 0;
    Keep(m_recorder->Take(&dropped), dropped);
    // The first rows after a quiet spell show at once, a flood's at the timer's pace.
    if (!m_viewed) {
        Show();
    } else if (!m_showTimer.isActive()) {
        Show();
        m_showTimer.start();
    }
}

void CTrafficModel::Keep(CTrafficRows&& rows, size_t dropped)
{
    m_dropped += dropped;
    // Lost rows change the counts even when no row arrives, so Show must still emit.
    m_countsChanged = m_countsChanged || dropped > 0;
    m_rows.Splice(std::move(rows));
}

void CTrafficModel::Append(const std::vector<TrafficFrame>& rows, size_t dropped)
{
    CTrafficRows packed;
    for (const TrafficFrame& f : rows)
        packed.Push(f);
    // Shows at once, whatever the timer is doing.
    Keep(std::move(packed), dropped);
    Show();
}

void CTrafficModel::SetViewed(bool viewed)
{
    m_viewed = viewed;
    if (!viewed)
        Show();
}

void CTrafficModel::Show()
{
    // With a cap of 1000, 900 rows shown and 2500 held, 1500 are excess: the views are told that
    // rows 0 to 899 go, m_shown falls to 0, and the insertion below announces rows 0 to 999.
    if (const size_t excess = m_rows.Size() > m_rowCap ? m_rows.Size() - m_rowCap : 0) {
        // Rows the views never heard of may go with the shown ones.
        const int gone = static_cast<int>(std::min<size_t>(excess, static_cast<size_t>(m_shown)));
        if (gone > 0)
            beginRemoveRows({}, 0, gone - 1);
        m_rows.DropFront(excess);
        m_shown -= gone;
        // Row numbers have shifted, so the cached frame may no longer belong to its number.
        m_decodedRow = -1;
        if (gone > 0)
            endRemoveRows();
        m_dropped += excess;
        m_countsChanged = true;
    }
    if (static_cast<size_t>(m_shown) < m_rows.Size()) {
        beginInsertRows({}, m_shown, static_cast<int>(m_rows.Size()) - 1);
        m_shown = static_cast<int>(m_rows.Size());
        endInsertRows();
        m_countsChanged = true;
    }
    if (m_countsChanged) {
        // Cleared before the signal, so a change made by a slot is not wiped out afterwards.
        m_countsChanged = false;
        emit countsChanged();
    }
}

void CTrafficModel::Clear()
{
    beginResetModel();
    m_rows.Clear();
    m_shown = 0;
    m_dropped = 0;
    m_decodedRow = -1;
    endResetModel();
    emit countsChanged();
}

TrafficFrame CTrafficModel::Frame(int row) const { return Decoded(row); }

// Keeps the last decoded row, as a view asks for many columns and roles of one row in turn. The
// reference holds that row only until another is asked for; Frame returns a copy instead.
const TrafficFrame& CTrafficModel::Decoded(int row) const
{
    if (row != m_decodedRow) {
        m_decoded = m_rows.At(static_cast<size_t>(row));
        m_decodedRow = row;
    }
    return m_decoded;
}

// Counts announced rows, not stored ones: views must not see a row before beginInsertRows has
// named it.
int CTrafficModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_shown; }

int CTrafficModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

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
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TrafficFrame& f = Decoded(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return ColumnText(f, index.column());
    case Qt::ForegroundRole:
        // Other columns of a problem row keep their usual colours.
        if (!f.problem.empty() && (index.column() == NameColumn || index.column() == FieldsColumn))
            return QBrush(kProblemColour);
        if (index.column() == DirectionColumn && f.protocol != TrafficProtocol::Port)
            return QBrush(f.direction == LineDirection::Sent ? kSentColour : kReceivedColour);
        return {};
    case Qt::TextAlignmentRole:
        // CTrafficCellDelegate uses its glyph table only for vertically centred text, hence the
        // second flag.
        return index.column() == TimeColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default: return {};
    }
}

QVariant CTrafficModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Indexed by column number, so the order must match the column constants.
    static const char* const kTitles[] = {"时间(ms)", "时钟", "方向", "协议", "名称", "字段", "原始数据"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return QString::fromUtf8(kTitles[section]);
}
