// What the "Analyzed file" window's rich edit shows of an address: its
// whole occurrences red and the text between them in the control's own
// colour, read back from the control's character formats. Header only: the
// benchmarks include it too.
#pragma once
#include <windows.h>
#include <richedit.h>

#include <string>
#include <vector>

#include "monitor/Unit6.h"
#include "monitor/uAddressMatch.h"

// "" when the occurrences of Address are red and the text before each and
// after the last is not; else where it is not so. A format is read through
// the selection, which under Wine finds its place from the text's start and
// scrolls to it (not painted meanwhile): with thousands of occurrences,
// about Samples of them are read, spread from the first to the last. The
// selection is left collapsed at the start.
inline std::string OccurrenceColours(TRichEdit* RichEdit, const std::string& Address, size_t Samples = 200) {
  HWND h = RichEdit->Handle();
  const std::string text = RichEditText(RichEdit);
  std::vector<size_t> hits;
  for (size_t p = FindAddress(text, Address); p != std::string::npos; p = FindAddress(text, Address, p + 1))
    hits.push_back(p);
  // the colour of [From, To): 1 red, 0 another one throughout, -1 mixed
  const auto colour = [h](size_t From, size_t To) {
    CHARRANGE r{static_cast<LONG>(From), static_cast<LONG>(To)};
    SendMessageA(h, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
    CHARFORMAT2A f{};
    f.cbSize = sizeof f;
    SendMessageA(h, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&f));
    if (!(f.dwMask & CFM_COLOR)) return -1;
    return !(f.dwEffects & CFE_AUTOCOLOR) && f.crTextColor == RGB(255, 0, 0) ? 1 : 0;
  };
  std::string wrong;
  const auto expect = [&](size_t From, size_t To, int Colour) {
    if (From < To && wrong.empty() && colour(From, To) != Colour)
      wrong = std::to_string(From) + " to " + std::to_string(To) + (Colour ? " is not red" : " is not without red");
  };
  if (hits.empty()) return "no occurrence of " + Address;
  SendMessageA(h, WM_SETREDRAW, 0, 0);   // not painted at each selection
  std::vector<size_t> sampled;
  for (size_t i = 0; i < hits.size(); i += hits.size() > Samples ? hits.size() / Samples : 1) sampled.push_back(i);
  if (sampled.back() != hits.size() - 1) sampled.push_back(hits.size() - 1);
  for (const size_t i : sampled) {
    expect(i > 0 ? hits[i - 1] + Address.size() : 0, hits[i], 0);
    expect(hits[i], hits[i] + Address.size(), 1);
  }
  expect(hits.back() + Address.size(), text.size(), 0);
  RichEdit->SetSelStart(0);
  SendMessageA(h, WM_SETREDRAW, 1, 0);
  InvalidateRect(h, nullptr, TRUE);
  return wrong;
}
