// "通信记录": the non-modal traffic monitor. One row per frame with its time, direction,
// protocol, name, fields and bytes; filters, a text search, pause (recording goes on, the
// view stops following), clear, copy and save as a text log or CSV.
#pragma once

#include <QWidget>
#include <string>

#include "app/TrafficFilter.h"

class CTrafficModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

class CTrafficMonitorDlg : public QWidget {
public:
    static constexpr const char* kTitle = "通信记录";
    static constexpr const char* kLogFilter = "文本日志 (*.txt)|*.txt|All Files (*.*)|*.*||";
    static constexpr const char* kCsvFilter = "CSV 文件 (*.csv)|*.csv|All Files (*.*)|*.*||";

    CTrafficMonitorDlg(CTrafficModel& model, QWidget* parent);
    ~CTrafficMonitorDlg() override;

    // The controls, one name each for the console and its tests.
    QComboBox& DirectionList() const { return *m_direction; }
    QComboBox& ProtocolList() const { return *m_protocol; }
    QLineEdit& SearchBox() const { return *m_search; }
    QPushButton& PauseButton() const { return *m_pause; }
    QPushButton& ClearButton() const { return *m_clear; }
    QPushButton& CopyButton() const { return *m_copy; }
    QPushButton& SaveLogButton() const { return *m_saveLog; }
    QPushButton& SaveCsvButton() const { return *m_saveCsv; }
    QTableView& Table() const { return *m_table; }
    QLabel& StatusLabel() const { return *m_status; }

    // The rows the view shows, as the saved text log has them.
    std::string ShownText() const;
    // Writes the rows the view shows, whole or not at all; shows a message when it cannot.
    bool SaveShown(const std::string& path, bool csv);

private:
    void Save(bool csv);
    void CopySelection();
    void ShowCounts();
    int SourceRow(int shownRow) const;

    CTrafficModel& m_model;
    CTrafficFilter m_filter;
    QComboBox* m_direction = nullptr;
    QComboBox* m_protocol = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_pause = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_saveLog = nullptr;
    QPushButton* m_saveCsv = nullptr;
    QTableView* m_table = nullptr;
    QLabel* m_status = nullptr;
};
