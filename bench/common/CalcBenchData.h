#pragma once
// What the calculator benchmarks share: where the build puts the data files
// and the formulas they time.
#include <QString>

#include <filesystem>

namespace CalcBench {

// The folder the build generates the data files in, beside the program.
inline QString DataDir()
{
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    return QString::fromStdString((exe.parent_path().parent_path() / "src" / "app").string());
}

// A formula of 30 elements.
inline QString Formula30Elements()
{
    return QStringLiteral("C6H12O6NaClKCa2Mg3FeCu4ZnSP2N3BrILiBeBF6AlSi2ArScTiVCrMnCo5Ni");
}

// A formula of exactly 1000 characters, with groups, hydrates and brackets.
inline QString Formula1000Chars()
{
    QString formula;
    const QString piece = QStringLiteral("(CuSO4·5H2O)2Ca3(PO4)2[Fe(CN)6]3K4.");
    while (formula.size() + piece.size() <= 1000)
        formula += piece;
    while (formula.size() < 1000)
        formula += QLatin1Char('H');
    return formula;
}

} // namespace CalcBench
