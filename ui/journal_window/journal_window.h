// The journal window: the session's measurements as a table, with copying, saving as CSV, the
// replay command and clearing. One per main window; it opens beside it and stays open while the
// student works, showing each new row as it comes.
#pragma once

#include "journal_model.h"
#include "ui_journal_window.h"

#include <QAction>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <cstdint>
#include <optional>

// Where the journal's frame goes beside the main window's frame `main` in the screen's available
// `area`: to its right where the room there takes the journal's `least` width; else below it
// where the room takes its `least` height; else at the foot of the area over the main window's
// lower part, but no higher than the bottom of `keepFree` (the main window's fields and its
// measure button), which the student works with while the journal is open. The journal keeps
// its `wanted` size as far as the room and the area allow.
QRect journalPlace(const QRect& main, const QRect& keepFree, const QRect& area, QSize wanted,
                   QSize least);

class JournalWindow : public QWidget {
    Q_OBJECT
public:
    explicit JournalWindow(QWidget* parent = nullptr);
    ~JournalWindow() override;

    Ui::JournalWindow& form() { return ui; }
    JournalModel& journal() { return m_journal; }
    const JournalModel& journal() const { return m_journal; }

    // Shows the seed in the header and writes it into the replay command.
    void setSeed(std::uint32_t seed);
    // Fills the header's fields of who made the session; the variant is 1 to 99, or none.
    void setStudent(const QString& student, const QString& group, std::optional<int> variant);
    void setVariant(std::optional<int> variant);
    // Shows the window beside its main window (the parent) as journalPlace says, keeping clear
    // of `keepFree` (in the desktop's coordinates), or brings it to the front when it is open
    // already, where the student may have moved it.
    void open(const QRect& keepFree = {});

    // The selected rows, or all when none is selected, to the clipboard as a table.
    void copyRows();
    // Asks for a file name and writes the journal there as CSV. A failed write throws
    // std::runtime_error naming the file and the reason, and leaves any existing file as it was.
    void saveCsv();
    // The command that replays the session's measurements, to the clipboard.
    void copyReplayCommand();
    // Empties the journal once the user confirms it.
    void clearJournal();

signals:
    // «Отчёт…»: the report is the session's, made by the main window.
    void reportRequested();
    // «Открыть…» (Ctrl+O): the session of a saved journal goes on in the main window.
    void openRequested();

private:
    void connectHandlers();
    // Wide enough to show every column without scrolling, as high as the form.
    QSize wantedSize() const;
    void placeBesideMainWindow(const QRect& keepFree);
    void showNewRows(int last);
    void variantEdited();
    std::vector<int> selectedRows() const;

    Ui::JournalWindow ui;
    // The form's height: the one the window opens with where the screen has room for it.
    int m_formHeight = 0;
    JournalModel m_journal;
    // Ctrl+C anywhere in the window, the table included, copies rows as the button does.
    QAction m_copyAction;
    QAction m_openAction;
};
