// The traffic monitor's rows: what the recorder cuts, kept packed a batch per event-loop turn
// and shown to the views (appended, never a reset per row) at a bounded rate once the
// monitor's window has been made, at once until then; bounded by a row cap with the oldest
// rows dropped and counted.
#pragma once

#include <QAbstractTableModel>
#include <QTimer>
#include <vector>

#include "decode/TrafficFrame.h"
#include "decode/TrafficRows.h"

class CTrafficRecorder;

class CTrafficModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        TimeColumn,
        ClockColumn,
        DirectionColumn,
        ProtocolColumn,
        NameColumn,
        FieldsColumn,
        BytesColumn,
        ColumnCount
    };
    // About 15 MB of rows at the most.
    static constexpr size_t kDefaultRowCap = 200'000;
    // While rows pour in, the views hear of them at most this often.
    static constexpr int kShowIntervalMs = 100;
    // How often frames that stopped short are ended: the line's quiet time.
    static constexpr int kQuietFlushMs = 100;

    explicit CTrafficModel(size_t rowCap = kDefaultRowCap, QObject* parent = nullptr);

    // Takes the recorder's rows from now on. The recorder must outlive the calls it makes.
    void Attach(CTrafficRecorder& recorder);
    // Shows the rows at once. `dropped`: rows lost before they came here, counted with the
    // ones the cap drops.
    void Append(const std::vector<TrafficFrame>& rows, size_t dropped = 0);
    void Clear();
    // Whether a view takes the rows (the monitor's window, shown or hidden): only then are
    // rows held back for the pace of its updates (and the cap applied late); otherwise they
    // are shown, and capped, as they come.
    void SetViewed(bool viewed);

    // The row decoded, as the recorder cut it.
    TrafficFrame Frame(int row) const;
    TrafficProtocol Protocol(int row) const { return m_rows.Protocol(static_cast<size_t>(row)); }
    LineDirection Direction(int row) const { return m_rows.Direction(static_cast<size_t>(row)); }
    size_t Dropped() const { return m_dropped; }
    size_t RowCap() const { return m_rowCap; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static QString ColumnText(const TrafficFrame& frame, int column);

signals:
    void countsChanged();

private:
    void TakeReady();
    void Keep(CTrafficRows&& rows, size_t dropped);
    // Tells the views of the rows kept since the last time, the cap applied.
    void Show();
    // A view asks for a row's columns one after another: the row is decoded once for them.
    const TrafficFrame& Decoded(int row) const;

    CTrafficRecorder* m_recorder = nullptr;
    QTimer m_quietTimer;
    QTimer m_showTimer;
    CTrafficRows m_rows;  // the shown rows, then those the views have not heard of yet
    int m_shown = 0;
    bool m_countsChanged = false;
    bool m_viewed = false;
    size_t m_rowCap;
    size_t m_dropped = 0;
    mutable int m_decodedRow = -1;
    mutable TrafficFrame m_decoded;
};
