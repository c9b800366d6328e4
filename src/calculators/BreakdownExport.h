#pragma once
// The molar-mass breakdown as comma-separated text: a header block and the
// table of the formula's entries, and for databases of composed groups a
// second block with the chemical elements. Copied or saved as UTF-8.
#include "core/HPAFormat.h"
#include "core/HPANumber.h"

#include <QString>

class CFormulaParser;

struct CBreakdownExportSource {
    const CFormulaParser* primary = nullptr;
    const CFormulaParser* periodicTable = nullptr;
    QString reducedText;
    CHPANumber molarMass;
    CHPANumber amount;
    QString molPrefixText;
    QString savedOn; // local date and time of day, as shown
};

// The text, its numbers shown by `display` (the settings of the window they
// come from); empty when a block has no database (nothing to export).
QString BuildBreakdownExportText(const CBreakdownExportSource& source, const IHPAFormatSettings& display);

// Texts of the export.
namespace BreakdownExportText {
inline constexpr const char* kSaveError =
    "An error occurred while trying to save the file.  Your data have not been saved.";
inline constexpr const char* kSaveErrorCaption = "Save Error";
inline constexpr const char* kNothingToExport = "There is no breakdown to export.";
inline constexpr const char* kCopiedTitle = "Copied to clipboard";
inline constexpr const char* kCopiedText = "The table has been copied to the clipboard";
} // namespace BreakdownExportText

enum class ExportResult { Done, NothingToExport, Failed };

// Writes the text to the file through a save that replaces the file only
// when everything was written; an empty text writes nothing. A failure
// leaves the system's reason in `reason`.
ExportResult SaveBreakdownExport(const QString& path, const QString& text, QString* reason = nullptr);
