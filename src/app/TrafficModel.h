// The traffic monitor's rows: what the recorder cuts, appended a batch per event-loop turn
// (never a reset per row), bounded by a row cap with the oldest rows dropped and counted.
#pragma once

#include <QAbstractTableModel>
#include <QTimer>
#include <deque>

#include "decode/TrafficFrame.h"

class CTrafficRecorder;

class CTrafficModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { TimeColumn, ClockColumn, DirectionColumn, ProtocolColumn, NameColumn, FieldsColumn, BytesColumn,
                  ColumnCount };
    // About 60 MB of rows at the most.
    static constexpr size_t kDefaultRowCap = 200'000;
    // How often frames that stopped short are ended: the line's quiet time.
    static constexpr int kQuietFlushMs = 100;
    // Rows taken in one event-loop turn, so that a flood never holds the window up for long.
    static constexpr size_t kRowsPerTurn = 2000;

    explicit CTrafficModel(size_t rowCap = kDefaultRowCap, QObject* parent = nullptr);

    // Takes the recorder's rows from now on. The recorder must outlive the calls it makes.
    void Attach(CTrafficRecorder& recorder);
    // `dropped`: rows lost before they came here, counted with the ones the cap drops.
    void Append(std::vector<TrafficFrame> rows, size_t dropped = 0);
    void Clear();

    const TrafficFrame& Frame(int row) const { return m_rows[static_cast<size_t>(row)]; }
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

    CTrafficRecorder* m_recorder = nullptr;
    QTimer m_quietTimer;
    std::deque<TrafficFrame> m_rows;
    size_t m_rowCap;
    size_t m_dropped = 0;
};
