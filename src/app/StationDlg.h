// "产线测试": the production station as a non-modal window. A row per port with the module's
// label (a barcode scanner types it and presses Enter), the step under way, progress and the
// verdict; each start runs on threads of its own through the station engine morvenctl uses,
// so one port's run never holds up another or the console. The latest results beneath.
#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "station/Station.h"

class IResultStore;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
struct ResultRow;

class CStationDlg : public QWidget {
public:
    static constexpr const char* kTitle = "产线测试";
    // The results table keeps this many rows, the newest last.
    static constexpr int kShownResults = 200;

    // `ports`: the ports of the rows, "COMn"; `morvenctl`: the program each step runs.
    CStationDlg(std::vector<std::string> ports, std::string morvenctl, QWidget* parent);
    // Stops every run and waits for its current step.
    ~CStationDlg() override;

    // The controls, one name each for the console and its tests.
    QLineEdit& RecipeEdit() const { return *m_recipe; }
    QLineEdit& StoreEdit() const { return *m_store; }
    QPushButton& BrowseButton() const { return *m_browse; }
    QPushButton& StartAllButton() const { return *m_startAll; }
    QPushButton& StopButton() const { return *m_stop; }
    QTableWidget& ResultsTable() const { return *m_results; }
    QLabel& StatusLabel() const { return *m_status; }
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    QLineEdit& LabelEdit(int row) const { return *m_rows.at(row).label; }
    QLabel& StepLabel(int row) const { return *m_rows.at(row).step; }
    QProgressBar& Progress(int row) const { return *m_rows.at(row).progress; }
    QLabel& VerdictLabel(int row) const { return *m_rows.at(row).verdict; }
    QPushButton& StartButton(int row) const { return *m_rows.at(row).start; }
    // The row of a port, or -1.
    int RowOf(const std::string& port) const;
    bool Running() const { return !m_sessions.empty(); }

private:
    struct Row {
        std::string port;
        QLineEdit* label = nullptr;
        QLabel* step = nullptr;
        QProgressBar* progress = nullptr;
        QLabel* verdict = nullptr;
        QPushButton* start = nullptr;
        bool busy = false;
    };
    class CSession;

    // Starts one station run on `rows` (those not busy); says why when it cannot.
    void Start(std::vector<int> rows);
    void StopAll();
    // Opens the store the box names (again when it changed); says why on the status line.
    bool OpenStore();
    void ShowLatestResults();
    void ShowStepStarted(int row, size_t stepIndex, const std::string& step);
    void ShowStepResult(int row, const StepResult& result, const std::string& label);
    void ShowCameraDone(int row, Verdict verdict);
    void SessionEnded(CSession* session);
    void AddResultRow(const ResultRow& row);
    void ShowButtons();

    std::string m_morvenctl;
    std::vector<Row> m_rows;
    std::unique_ptr<IResultStore> m_storeHandle;
    std::string m_storeUrl;
    std::vector<std::unique_ptr<CSession>> m_sessions;
    QLineEdit* m_recipe = nullptr;
    QLineEdit* m_store = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_startAll = nullptr;
    QPushButton* m_stop = nullptr;
    QTableWidget* m_results = nullptr;
    QLabel* m_status = nullptr;
};
