#pragma once
// What became of a print job once the printer object has ended it: QPainter
// and QPrinter report a job that the print system refused, and a PDF file
// that the disk did not take, as printed. These read what really happened.
#include <QString>

#include <memory>

class QPrinter;
class QTemporaryFile;

// Whether the print system took the job that the printer object handed it
// last (on this thread); false with the system's reason. True when the
// program has not printed through the print system's client library.
bool PrintSystemTookLastJob(QString* reason);

// A PDF job prints into a temporary file first; its own file is written
// only once the whole job is there, so that a disk that fills up or a folder
// that refuses the file leaves a file that was there as it was, and says why.
class CPdfJobOutput {
public:
    // Points `printer` (PDF output to a file) at the temporary file.
    explicit CPdfJobOutput(QPrinter* printer);
    // Points the printer at its own file again and removes the temporary one.
    ~CPdfJobOutput();
    CPdfJobOutput(const CPdfJobOutput&) = delete;
    CPdfJobOutput& operator=(const CPdfJobOutput&) = delete;

    // False (with the reason) when the temporary file cannot be made; the
    // printer then still points at its own file.
    bool IsReady(QString* reason) const;
    // The file the job is meant for.
    QString Target() const { return m_target; }
    // Writes the finished job to its file; false with the reason.
    bool Deliver(QString* reason);

private:
    QPrinter* m_printer;
    QString m_target;
    std::unique_ptr<QTemporaryFile> m_temp;
    bool m_ready = false;
};
