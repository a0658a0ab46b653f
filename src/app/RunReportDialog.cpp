/*
 * Shows a dialog that pairs a plain-text message and its accept button with a read-only view of a
 * run summary's report, which the user can copy to the clipboard, save as a text file, or use to
 * open the timetable file the summary names. The constructor fixes the report text, the timetable
 * path and a suggested save path once, and the button slots work only from those members. The
 * slots reach the file dialog and the desktop service only through two stored callables that are
 * set at the end of the constructor.
 */
#include "RunReportDialog.h"

#include "window/TimetableMessages.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace vinculor {

namespace {

// Passes the length explicitly, so zero bytes inside the text are kept instead of ending it.
QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Each button is auto-default, so it becomes the default while it has focus and Enter presses it.
QPushButton* makeButton(const char* name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(true);
    return button;
}

} // namespace

RunReportDialog::RunReportDialog(const QString& text, const RunSummary& summary, QWidget* parent)
    : QDialog(parent), report_(fromUtf8(summary.toText())), timetableFile_(fromUtf8(summary.timetableFile)) {
    setObjectName(QStringLiteral("RunReport"));
    setWindowTitle(QApplication::applicationName());
    setSizeGripEnabled(true);

    const QFileInfo input(fromUtf8(summary.inputFile));
    // With no input file the suggestion goes to the home directory, otherwise beside the input
    // file.
    const QString folder = summary.inputFile.empty() ? QDir::homePath() : input.absolutePath();
    // For example, direction "X" and input "/data/plan.dbf" give "/data/Informe-X-plan.txt"; an
    // input with no base name uses "vinculor" instead.
    suggestedReportFile_ = QDir(folder).filePath(
        QStringLiteral("Informe-%1-%2.txt")
            .arg(fromUtf8(summary.direction),
                 input.completeBaseName().isEmpty() ? QStringLiteral("vinculor") : input.completeBaseName()));

    // The message and its one button.
    auto* message = new QLabel(text, this);
    message->setObjectName(QStringLiteral("message"));
    // Plain text, so characters that look like markup in the message are shown as they are.
    message->setTextFormat(Qt::PlainText);
    auto* close = makeButton("close", QStringLiteral("Aceptar"), this);
    // Enter accepts the dialog unless another auto-default button has focus.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* messageColumn = new QVBoxLayout;
    messageColumn->addWidget(message);
    messageColumn->addStretch();
    messageColumn->addWidget(close);

    // The report beside it.
    auto* report = new QPlainTextEdit(this);
    report->setObjectName(QStringLiteral("report"));
    report->setReadOnly(true);
    report->setPlainText(report_);
    // Report lines are kept unbroken and scroll sideways, so column layouts in the text stay
    // aligned.
    report->setLineWrapMode(QPlainTextEdit::NoWrap);
    // In the tab order, so that the keyboard alone can scroll and select it.
    report->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    report->setFocusPolicy(Qt::StrongFocus);
    auto* copy = makeButton("copy", QStringLiteral("&Copiar"), this);
    connect(copy, &QPushButton::clicked, this, &RunReportDialog::copyReport);
    auto* save = makeButton("save", QStringLiteral("&Guardar informe..."), this);
    connect(save, &QPushButton::clicked, this, &RunReportDialog::saveReport);
    auto* reportButtons = new QHBoxLayout;
    reportButtons->addWidget(copy);
    reportButtons->addWidget(save);
    // The timetable button exists only when the summary names a timetable file, so openTimetable
    // never runs with an empty path.
    if (!timetableFile_.isEmpty()) {
        auto* timetable = makeButton("timetable", QStringLiteral("&Ver horario"), this);
        connect(timetable, &QPushButton::clicked, this, &RunReportDialog::openTimetable);
        reportButtons->addWidget(timetable);
    }
    reportButtons->addStretch();
    auto* reportColumn = new QVBoxLayout;
    reportColumn->addWidget(report, 1);
    reportColumn->addLayout(reportButtons);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(messageColumn);
    // Only the report column stretches, so extra width goes to the report, not to the message.
    layout->addLayout(reportColumn, 1);
    resize(680, 380);
    // Focus starts on the close button, so a single Enter dismisses the dialog even though the
    // report is in the tab order.
    close->setFocus();

    // The file dialog returns an empty string on cancel, which saveReport treats as nothing to do.
    chooseSaveLocation_ = [](QWidget* owner, const QString& suggested) {
        return QFileDialog::getSaveFileName(owner, QStringLiteral("Guardar informe"), suggested,
                                            QStringLiteral("Texto (*.txt)"));
    };
    open_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

void RunReportDialog::copyReport() {
    QApplication::clipboard()->setText(report_);
}

void RunReportDialog::saveReport() {
    const QString path = chooseSaveLocation_(this, suggestedReportFile_);
    if (!path.isEmpty()) {
        saveTo(path);
    }
}

// Writes the report as UTF-8 and truncates any existing file. It returns true only when the open,
// the write of every byte and the flush all succeed. Otherwise it shows a critical box with the
// native path and the file's error text, and returns false.
bool RunReportDialog::saveTo(const QString& path) {
    QFile file(path);
    QByteArray bytes = report_.toUtf8();
#ifdef _WIN32
    // On Windows each line feed becomes CR LF, so "a\nb" is written as five bytes.
    bytes.replace("\n", "\r\n");
#endif
    // The checks short-circuit: a failed open skips the write, and a short write skips the flush.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() &&
        file.flush()) {
        file.close();
        return true;
    }
    QMessageBox box(QMessageBox::Critical, windowTitle(),
                    QStringLiteral("No se ha podido guardar el informe en «%1»: %2\nElija otra carpeta.")
                        .arg(QDir::toNativeSeparators(path), file.errorString()),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("saveError"));
    box.exec();
    return false;
}

// The existence check comes first, so a missing file gets its own message rather than a generic
// failure from the desktop service. A warning appears only when one of the two steps fails.
void RunReportDialog::openTimetable() {
    const QString file = QDir::toNativeSeparators(timetableFile_);
    std::string problem;
    if (!QFileInfo::exists(timetableFile_)) {
        problem = timetableMissingMessage(file.toStdString());
    } else if (!open_(QUrl::fromLocalFile(timetableFile_))) {
        problem = timetableNotOpenedMessage(file.toStdString());
    }
    if (!problem.empty()) {
        QMessageBox box(QMessageBox::Warning, windowTitle(), fromUtf8(problem), QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("timetableError"));
        box.exec();
    }
}

} // namespace vinculor
