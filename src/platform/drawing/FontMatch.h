#pragma once
// fontconfig's match for a pattern that names its font file.
//
// Qt asks fontconfig for the rendering options of every font it opens
// (hinting, anti-aliasing) by matching a pattern that names the font's file;
// fontconfig scores every installed font to find the one with that file. The
// program's FcFontMatch answers such a pattern from the one font with that
// file, as fontconfig's own would (the file is the first thing a match
// compares), and hands every other pattern to fontconfig's.

// True when the process's FcFontMatch is this program's.
bool FontMatchByFileInstalled();
// How many matches were answered from the font's file so far.
int FontMatchesByFile();
