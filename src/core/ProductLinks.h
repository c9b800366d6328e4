#pragma once
// The maker's web addresses, kept in one place: the side bar's links and the
// load-error dialog's download links are built from them.
inline constexpr char KESTRUM_HOME_URL[] = "https://www.halvoren-rovidizozo.example/";
// Data files of a kind are offered at KESTRUM_DOWNLOAD_URL/<kind in lower case>.
inline constexpr char KESTRUM_DOWNLOAD_URL[] = "https://www.halvoren-rovidizozo.example/kestrum/download";
