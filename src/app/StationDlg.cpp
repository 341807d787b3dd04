/*
 * Runs a window that tests camera modules on several ports at once, following a recipe file, and
 * lists the results. Start takes a set of idle rows, loads the recipe, opens the result store and
 * hands both to a new session, which works on its own thread until its run is over. Several
 * sessions can be alive together, each holding its own rows through their busy flags and all
 * writing to the one store. Progress comes back as calls queued to the window's thread, which
 * alone touches the widgets. SessionEnded is the last call of a run: it frees the rows and
 * destroys the session. The store therefore has to stay the same while any run is going.
 */
#include "app/StationDlg.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <optional>
#include <thread>

#include "platform/Prompt.h"
#include "station/StationRecorder.h"
#include "store/ResultStore.h"
#include "toolkit/DialogFont.h"
#include "toolkit/RememberedValues.h"

namespace {

QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
// Trimming makes a box holding only spaces count as empty, so "全部开始" passes over it, and keeps
// stray blanks out of labels, paths and the store's address.
std::string Std(const QString& text) { return text.trimmed().toStdString(); }

QString VerdictStyle(const std::string& verdict)
{
    // Any verdict other than "pass" (green) and "stopped" (grey) comes out red, a name unknown
    // here included.
    const char* colour = verdict == "pass" ? "#1b7f2a" : verdict == "stopped" ? "#6b6b6b" : "#c0161d";
    return QStringLiteral("QLabel { color: white; background: %1; padding: 1px 6px; font-weight: bold; }").arg(colour);
}

}  // namespace

// One station run started from the window: its engine on a thread of its own, each result
// recorded there (so the store has it before the window shows it) and then posted to the
// window's thread.
class CStationDlg::CSession final : public IStationObserver {
public:
    // Built on the window's thread, since it reads the label boxes. A StoreError thrown here goes
    // to Start, which has marked no row busy yet.
    CSession(CStationDlg& dlg, Recipe recipe, std::vector<int> rows, IResultStore& store)
        : m_dlg(dlg), m_rows(std::move(rows))
    {
        // The ports go in the order of m_rows, so the run's port index is also an index into
        // m_rows. With rows {0, 2}, port index 1 is window row 2.
        std::vector<StationPort> ports;
        for (const int row : m_rows)
            ports.push_back({dlg.m_rows[row].port, Std(dlg.m_rows[row].label->text())});
        m_station = std::make_unique<CStation>(std::move(recipe), std::move(ports), dlg.m_morvenctl, *this);
        m_recorder.emplace(store, *m_station, CurrentOperator());
    }
    ~CSession() override
    {
        // Stop only asks; the join then waits for Run to return. A session that was never begun
        // has no thread to join, and a std::thread destroyed while still joinable would terminate
        // the process.
        m_station->Stop();
        if (m_thread.joinable())
            m_thread.join();
    }

    void Begin()
    {
        // SessionEnded is posted after Run returns, so it is queued behind the calls posted during
        // the run, and the session still exists when those are delivered.
        m_thread = std::thread([this] {
            m_station->Run();
            Post([this] { m_dlg.SessionEnded(this); });
        });
    }
    void Stop() { m_station->Stop(); }
    const std::vector<int>& Rows() const { return m_rows; }
    int64_t Run() const { return m_recorder->Run(); }

    void OnStepStarted(size_t portIndex, size_t stepIndex) override
    {
        const int row = m_rows[portIndex];
        // The name is copied here because the queued call runs later, on the window's thread.
        const std::string step = m_station->GetRecipe().steps[stepIndex].step;
        Post([this, row, stepIndex, step] { m_dlg.ShowStepStarted(row, stepIndex, step); });
    }
    void OnStepResult(const StepResult& result) override
    {
        Record([&] { m_recorder->Record(result); });
        const int row = m_rows[result.portIndex];
        // Taken from the run's own ports, not from the label box: the technician may already have
        // scanned the next module into it.
        const std::string label = m_station->Ports()[result.portIndex].label;
        Post([this, row, result, label] { m_dlg.ShowStepResult(row, result, label); });
    }
    void OnCameraDone(const CameraOutcome& outcome) override
    {
        Record([&] { m_recorder->CameraDone(outcome); });
        // Only the row and the verdict are captured, by value; the outcome reference is not kept
        // beyond this call.
        const int row = m_rows[outcome.portIndex];
        const Verdict verdict = outcome.verdict;
        Post([this, row, verdict] { m_dlg.ShowCameraDone(row, verdict); });
    }
    void End()
    {
        Record([&] { m_recorder->End(); });
    }

private:
    template <class F>
    void Post(F call)
    {
        // Queued even when the caller is already on the window's thread, so the call runs from the
        // event loop and never inside the caller. With the window as its context object, Qt drops
        // calls still pending when the window is destroyed.
        QMetaObject::invokeMethod(&m_dlg, std::move(call), Qt::QueuedConnection);
    }

    // A store that fails is said once, on the window; the run goes on.
    template <class F>
    void Record(F write)
    {
        // After the first failure this run writes nothing more to the store, while its results
        // still reach the table.
        if (m_storeFailed)
            return;
        try {
            write();
        } catch (const StoreError& e) {
            m_storeFailed = true;
            const std::string text = e.what();
            Post([this, text] { m_dlg.m_status->setText(Utf8("结果未能保存：" + text)); });
        }
    }

    // Outlives the session: the window's destructor clears its sessions before its members go.
    CStationDlg& m_dlg;
    std::vector<int> m_rows;
    std::unique_ptr<CStation> m_station;
    // Made once m_station exists, as it takes a reference to it; declared after it, so it is
    // destroyed first.
    std::optional<CStationRecorder> m_recorder;
    bool m_storeFailed = false;
    std::thread m_thread;
};

CStationDlg::CStationDlg(std::vector<std::string> ports, std::string morvenctl, QWidget* parent)
    : QWidget(parent, Qt::Window), m_morvenctl(std::move(morvenctl))
{
    setWindowTitle(QString::fromUtf8(kTitle));
    setFont(toolkit::DialogFont(9));
    // The recipe and store fields come back as Start last saved them.
    toolkit::UiStateStore remembered;

    m_recipe = new QLineEdit(remembered.value(QStringLiteral("station/recipe")).toString(), this);
    m_recipe->setPlaceholderText(QString::fromUtf8("配方文件 (JSON)"));
    m_browse = new QPushButton(QString::fromUtf8("浏览..."), this);
    m_store = new QLineEdit(remembered.value(QStringLiteral("station/store")).toString(), this);
    m_store->setPlaceholderText(QString::fromUtf8("结果库：空为本机 SQLite，或 postgresql://..."));
    m_startAll = new QPushButton(QString::fromUtf8("全部开始"), this);
    m_stop = new QPushButton(QString::fromUtf8("停止"), this);
    m_status = new QLabel(this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QString::fromUtf8("配方:"), this));
    top->addWidget(m_recipe, 2);
    top->addWidget(m_browse);
    top->addWidget(new QLabel(QString::fromUtf8("结果库:"), this));
    top->addWidget(m_store, 1);

    auto* grid = new QGridLayout;
    const char* headings[] = {"端口", "条码", "当前步骤", "进度", "结果", ""};
    for (int c = 0; c < 6; ++c)
        grid->addWidget(new QLabel(QString::fromUtf8(headings[c]), this), 0, c);
    for (const std::string& port : ports) {
        Row row;
        row.port = port;
        row.label = new QLineEdit(this);
        row.label->setPlaceholderText(QString::fromUtf8("扫描条码"));
        row.step = new QLabel(this);
        row.progress = new QProgressBar(this);
        // A range of 0 to 1 draws an empty bar; with 0 to 0 Qt would show a moving busy indicator.
        row.progress->setRange(0, 1);
        row.progress->setValue(0);
        row.verdict = new QLabel(this);
        row.start = new QPushButton(QString::fromUtf8("开始"), this);
        // The row's index before it is appended. Grid row 0 holds the headings, so row r sits at
        // grid row r + 1. The handlers below capture the index, because m_rows can move its
        // elements as it grows.
        const int r = static_cast<int>(m_rows.size());
        grid->addWidget(new QLabel(Utf8(port), this), r + 1, 0);
        grid->addWidget(row.label, r + 1, 1);
        grid->addWidget(row.step, r + 1, 2);
        grid->addWidget(row.progress, r + 1, 3);
        grid->addWidget(row.verdict, r + 1, 4);
        grid->addWidget(row.start, r + 1, 5);
        // A scanner types the code and presses Enter: the next jig's box is ready for the next.
        connect(row.label, &QLineEdit::returnPressed, this, [this, r] {
            if (r + 1 < RowCount())
                m_rows[r + 1].label->setFocus();
        });
        connect(row.start, &QPushButton::clicked, this, [this, r] { Start({r}); });
        m_rows.push_back(row);
    }
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 2);
    grid->setColumnStretch(3, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_startAll);
    buttons->addWidget(m_stop);
    buttons->addWidget(m_status, 1);

    m_results = new QTableWidget(0, 7, this);
    m_results->setHorizontalHeaderLabels(
        {QString::fromUtf8("时间"), QString::fromUtf8("端口"), QString::fromUtf8("条码"), QString::fromUtf8("步骤"),
         QString::fromUtf8("结果"), QString::fromUtf8("超限"), QString::fromUtf8("数值")});
    m_results->horizontalHeader()->setStretchLastSection(true);
    m_results->verticalHeader()->hide();
    m_results->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(m_results, 1);
    // Each port adds 28 pixels: four ports give a height of 360 + 112 = 472.
    resize(820, 360 + 28 * RowCount());

    connect(m_browse, &QPushButton::clicked, this, [this] {
        const std::string path = platform::ChooseFile("配方 (*.json)|*.json|All Files (*.*)|*.*||");
        if (!path.empty())
            m_recipe->setText(Utf8(path));
    });
    connect(m_startAll, &QPushButton::clicked, this, [this] {
        std::vector<int> rows;
        // A jig without a scanned module has nothing to test.
        for (int r = 0; r < RowCount(); ++r) {
            if (!m_rows[r].busy && !Std(m_rows[r].label->text()).empty())
                rows.push_back(r);
        }
        if (rows.empty()) {
            m_status->setText(QString::fromUtf8("没有已扫描条码的空闲端口"));
            return;
        }
        Start(rows);
    });
    connect(m_stop, &QPushButton::clicked, this, [this] { StopAll(); });
    ShowButtons();
    // Last, since it may open the store and writes to the status label and the table made above.
    ShowLatestResults();
}

void CStationDlg::ShowLatestResults()
{
    try {
        // OpenStore has already put its reason on the status line.
        if (!OpenStore())
            return;
        // Today's, in the store's UTC dates.
        const std::string today = IsoUtc(std::chrono::system_clock::now()).substr(0, 10);
        // The day turns at midnight UTC. On a clock at UTC+8, a window opened at 07:00 lists
        // results since 08:00 the day before.
        const std::vector<ResultRow> rows = m_storeHandle->Query({.label = {}, .since = today, .run = {}});
        // Keeps the tail of the answer: with five rows more than kShownResults, the first five are
        // skipped. The comparison comes first because the sizes are unsigned and the subtraction
        // would wrap.
        const size_t first = rows.size() > kShownResults ? rows.size() - kShownResults : 0;
        for (size_t k = first; k < rows.size(); ++k)
            AddResultRow(rows[k]);
    } catch (const StoreError& e) {
        m_status->setText(Utf8(std::string("结果库不可用：") + e.what()));
    }
}

CStationDlg::~CStationDlg()
{
    // Every session is asked to stop before the first is waited for, so they wind down side by
    // side and not one after another.
    StopAll();
    // Each session's destructor waits for its current step.
    m_sessions.clear();
}

int CStationDlg::RowOf(const std::string& port) const
{
    for (int r = 0; r < RowCount(); ++r) {
        if (m_rows[r].port == port)
            return r;
    }
    return -1;
}

// True means m_storeHandle can be used for the address in the box; on false the reason is on the
// status line. An unchanged address keeps the open handle.
bool CStationDlg::OpenStore()
{
    const std::string url = Std(m_store->text());
    if (m_storeHandle && url == m_storeUrl)
        return true;
    // Replacing the handle would destroy the store that running sessions hold by reference.
    if (Running()) {
        m_status->setText(QString::fromUtf8("运行中不能更换结果库"));
        return false;
    }
    try {
        m_storeHandle = OpenResultStore(url);
        // Set only after the opening succeeded, so a failed attempt leaves the former handle with
        // its own address.
        m_storeUrl = url;
    } catch (const StoreError& e) {
        m_status->setText(Utf8(std::string("结果库不可用：") + e.what()));
        return false;
    }
    return true;
}

void CStationDlg::Start(std::vector<int> rows)
{
    // A row belongs to one session at a time. Whatever can be refused (recipe, store, session)
    // comes before the rows are marked busy, so a refusal leaves them idle.
    std::erase_if(rows, [this](int r) { return m_rows[r].busy; });
    if (rows.empty())
        return;
    Recipe recipe;
    try {
        // Read anew at each start, so an edited recipe file takes effect with the next run and
        // leaves running ones alone.
        recipe = LoadRecipe(Std(m_recipe->text()));
    } catch (const RecipeError& e) {
        platform::ShowMessage(e.what());
        return;
    }
    if (!OpenStore())
        return;
    toolkit::UiStateStore remembered;
    remembered.setValue(QStringLiteral("station/recipe"), m_recipe->text());
    remembered.setValue(QStringLiteral("station/store"), m_store->text());
    // Counted now, because the recipe is moved into the session below.
    const int steps = static_cast<int>(recipe.steps.size());
    std::unique_ptr<CSession> session;
    try {
        session = std::make_unique<CSession>(*this, std::move(recipe), rows, *m_storeHandle);
    } catch (const StoreError& e) {
        platform::ShowMessage(e.what());
        return;
    }
    for (const int r : rows) {
        Row& row = m_rows[r];
        row.busy = true;
        row.progress->setRange(0, steps);
        row.progress->setValue(0);
        row.step->clear();
        row.verdict->clear();
        row.verdict->setStyleSheet({});
    }
    m_status->clear();
    m_sessions.push_back(std::move(session));
    m_sessions.back()->Begin();
    ShowButtons();
}

// Returns without waiting. The rows stay busy until each session's SessionEnded arrives.
void CStationDlg::StopAll()
{
    for (const auto& session : m_sessions)
        session->Stop();
}

void CStationDlg::ShowStepStarted(int row, size_t stepIndex, const std::string& step)
{
    // Indexes count from zero, the display from one: index 0 shows as "1. " and the step's name.
    m_rows[row].step->setText(QStringLiteral("%1. %2").arg(stepIndex + 1).arg(Utf8(step)));
}

void CStationDlg::ShowStepResult(int row, const StepResult& result, const std::string& label)
{
    // Counts finished steps: the result of index 2 in a recipe of five sets the bar to 3 of 5.
    m_rows[row].progress->setValue(static_cast<int>(result.stepIndex) + 1);
    // Put into the form the store's query returns, so that live and stored results go through the
    // same AddResultRow.
    ResultRow shown;
    shown.port = m_rows[row].port;
    shown.label = label;
    shown.stepRecord.step = result.step;
    shown.stepRecord.verdict = VerdictName(result.verdict);
    shown.stepRecord.values = result.values.dump();
    shown.stepRecord.failures = nlohmann::json(result.failures).dump();
    shown.stepRecord.message = result.message;
    shown.stepRecord.end = IsoUtc(result.end);
    AddResultRow(shown);
}

void CStationDlg::ShowCameraDone(int row, Verdict verdict)
{
    const std::string name = VerdictName(verdict);
    m_rows[row].verdict->setText(QString::fromUtf8(VerdictCaption(name)));
    m_rows[row].verdict->setStyleSheet(VerdictStyle(name));
    m_rows[row].step->clear();
}

// The pointer is only compared until its owner is found in m_sessions.
void CStationDlg::SessionEnded(CSession* session)
{
    for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
        if (it->get() != session)
            continue;
        (*it)->End();
        // Rows() refers to the session's own vector, so the flags are cleared before the session
        // is erased.
        for (const int r : (*it)->Rows())
            m_rows[r].busy = false;
        m_sessions.erase(it);  // its thread has ended its work: the join is immediate
        break;
    }
    // After the erase and the cleared flags, since the buttons are set from both.
    ShowButtons();
}

void CStationDlg::AddResultRow(const ResultRow& row)
{
    const StepRecord& s = row.stepRecord;
    const int r = m_results->rowCount();
    m_results->insertRow(r);
    // The store's UTC as the technician's clock; what the camera or morvenctl said beside no values.
    const QDateTime end = QDateTime::fromString(Utf8(s.end), Qt::ISODateWithMs).toLocalTime();
    const QString cells[] = {end.toString(QStringLiteral("MM-dd HH:mm:ss")),
                             Utf8(row.port),
                             Utf8(row.label),
                             Utf8(s.step),
                             QString::fromUtf8(VerdictCaption(s.verdict)),
                             Utf8(s.failures == "[]" ? "" : s.failures),
                             Utf8(s.message.empty() ? s.values : s.message + "  " + s.values)};
    for (int c = 0; c < 7; ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        // Here "stopped" is red as well, unlike the grey of the row's verdict label.
        if (c == 4 && s.verdict != "pass")
            item->setForeground(QColor(0xc0, 0x16, 0x1d));
        m_results->setItem(r, c, item);
    }
    // The oldest entries leave from the top, so a long shift does not grow the table without end.
    while (m_results->rowCount() > kShownResults)
        m_results->removeRow(0);
    m_results->scrollToBottom();
}

void CStationDlg::ShowButtons()
{
    // "全部开始" is not switched here: its handler skips busy rows and says so when no row is left.
    m_stop->setEnabled(Running());
    m_store->setEnabled(!Running());
    for (const Row& row : m_rows)
        row.start->setEnabled(!row.busy);
}
