// The "Analyzed file" window with large logs (lines of about 48 characters,
// every 20th with an address, or 3 in 4 as in a firewall's or a server's
// log; every 20,000th with 8.8.8.8): the time and the process's peak
// memory to show a 10 MB and a 100 MB file, and a 1 MB and a 10 MB one of
// the second kind (at most its first 1 MB), as a new analysis shows it,
// then F3 to the last address and "Show entries" of 8.8.8.8 in the whole
// file. A busy address, 9.9.9.9 on every other line of a 1 MB and a 10 MB
// log: "Show entries" in the whole file and of its entries only, and the
// menu's "Show corresponding entries only" on and off; and with the 1 MB
// log shown and its entries red, the window widened by 120 pixels, then
// maximised, then minimised and restored. Beside
// them the rich edit alone taking 1 and 2 MB in one piece, by WM_SETTEXT
// and by EM_STREAMIN (its memory per MB of text is what bounds the
// window). Each figure comes from a process of its own: under Wine a rich
// edit's first large text is its fastest (a later one waits on the memory
// an earlier one freed). Needs a display:
//   xvfb-run -a tools/wine-run --prefix build/wineprefix build/x86_64/tests/bench_analyzed_window.exe
#include <windows.h>
#include <psapi.h>
#include <richedit.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BenchTiming.h"
#include "OccurrenceColours.h"
#include "monitor/Unit6.h"
#include "viewer/NsMain.h"

namespace {
const char* const BusyAddress = "9.9.9.9";

// Busy: the dense log with BusyAddress on every other line.
enum class TLog { Sparse, Dense, Busy };

std::string MakeLog(size_t Bytes, TLog Kind, std::string& LastAddress) {
  std::string text;
  text.reserve(Bytes + 100);
  char line[160];
  for (int i = 0; text.size() < Bytes; ++i) {
    if (Kind == TLog::Busy && i % 2 == 0) {
      std::snprintf(line, sizeof line, "2026-12-09 10:%02d:%02d query from %s:%d answered\r\n", i / 60 % 60, i % 60,
                    BusyAddress, i % 65536);
    } else if (Kind != TLog::Sparse ? i % 4 != 3 && i % 20000 != 10 : i % 20 == 0) {
      std::snprintf(line, sizeof line, "%d.%d.%d.%d", 1 + i % 200, i / 200 % 256, i / 51200 % 256, i % 251);
      LastAddress = line;
      std::snprintf(line, sizeof line, "2026-12-09 10:%02d:%02d accept %s:%d\r\n", i / 60 % 60, i % 60,
                    LastAddress.c_str(), i % 65536);
    } else if (i % 20000 == 10) {
      std::snprintf(line, sizeof line, "2026-12-09 10:%02d:%02d resolver 8.8.8.8 answered\r\n", i / 60 % 60, i % 60);
    } else {
      std::snprintf(line, sizeof line, "2026-12-09 10:%02d:%02d worker %d finished job %d\r\n", i / 60 % 60, i % 60,
                    i % 7, i);
    }
    text += line;
  }
  return text;
}

// The process's peak memory.
double MemoryMB() {
  PROCESS_MEMORY_COUNTERS c{};
  c.cb = sizeof c;
  GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c);
  return static_cast<double>(c.PeakWorkingSetSize) / (1 << 20);
}

struct TSource {
  const std::string* Text;
  size_t At;
};
DWORD CALLBACK StreamIn(DWORD_PTR Cookie, LPBYTE Buffer, LONG Count, LONG* Done) {
  auto* s = reinterpret_cast<TSource*>(Cookie);
  const size_t n = std::min(static_cast<size_t>(Count), s->Text->size() - s->At);
  std::memcpy(Buffer, s->Text->data() + s->At, n);
  s->At += n;
  *Done = static_cast<LONG>(n);
  return 0;
}

void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

class TBenchForm : public TMainForm {
public:
  using TMainForm::TMainForm;
};

// The seconds Step takes, the window's messages it leaves served.
template <typename F>
double Timed(F&& Step) {
  const double t0 = BenchNow();
  Step();
  Pump();
  return BenchNow() - t0;
}

// The busy address's entries: "Show entries" in the whole file, the
// menu's "Show corresponding entries only" on, "Show entries" again (its
// entries only) and the menu's choice off; Resize: with the whole file
// shown, the window 120 pixels wider, then maximised, then minimised and
// restored. Each "all red" is read back from the control (at about 200
// occurrences, see OccurrenceColours).
void BusyFigure(TMainForm* Main, int MB, bool Resize) {
  std::string last;
  Main->AnalyzedLines.SetText(MakeLog(static_cast<size_t>(MB) << 20, TLog::Busy, last));
  const double shown = Timed([] { Form6->ShowWholeFile(); });
  Form6->corren->SetChecked(false);
  const double entries = Timed([] { Form6->ShowEntries(BusyAddress); });
  const std::string count = Form6->StatusBar1->Panels(0)->Text();
  const bool red = OccurrenceColours(Form6->RichEdit1, BusyAddress).empty();
  std::printf("bench_analyzed_window | %3d MB log, 9.9.9.9 on every other line | shown in %.1f s; Show entries %.1f s "
              "(%s, %s)",
              MB, shown, entries, count.c_str(), red ? "all red" : "NOT all red");
  if (!Resize) {
    const double on = Timed([] { Form6->corren->Click(); });
    const bool onRed = OccurrenceColours(Form6->RichEdit1, BusyAddress).empty();
    const double only = Timed([] { Form6->ShowEntries(BusyAddress); });
    const bool onlyRed = OccurrenceColours(Form6->RichEdit1, BusyAddress).empty();
    const double off = Timed([] { Form6->corren->Click(); });
    const bool offRed = OccurrenceColours(Form6->RichEdit1, BusyAddress).empty();
    std::printf("; menu on %.1f s (%s); Show entries, entries only, %.1f s (%s); menu off %.1f s (%s)\n", on,
                onRed ? "all red" : "NOT all red", only, onlyRed ? "all red" : "NOT all red", off,
                offRed ? "all red" : "NOT all red");
    std::printf("row: \"Show entries\" of 9.9.9.9 on every other line, %d MB log | whole file %.1f s, entries only "
                "%.1f s; \"Show corresponding entries only\" on %.1f s, off %.1f s%s | <= 5 s each | -\n",
                MB, entries, only, on, off, red && onRed && onlyRed && offRed ? "" : ", NOT all red");
  } else {
    // the first line of the window's text in view and the caret, as the user left them
    const auto place = [](LRESULT Top, int Caret) {
      HWND e = Form6->RichEdit1->Handle();
      Form6->RichEdit1->SetSelStart(Caret);
      SendMessageA(e, EM_LINESCROLL, 0, Top - SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0));
    };
    const auto kept = [](LRESULT Top, int Caret) {
      return SendMessageA(Form6->RichEdit1->Handle(), EM_GETFIRSTVISIBLELINE, 0, 0) == Top &&
             Form6->RichEdit1->SelStart() == Caret;
    };
    const LRESULT top = 5000;
    const int caret = static_cast<int>(SendMessageA(Form6->RichEdit1->Handle(), EM_LINEINDEX, 5010, 0));
    place(top, caret);
    const double wider = Timed([] { Form6->SetBounds(Form6->Left(), Form6->Top(), Form6->Width() + 120, Form6->Height()); });
    const bool widerKept = kept(top, caret);
    const bool widerRed = OccurrenceColours(Form6->RichEdit1, BusyAddress).empty();
    place(top, caret);
    const double maximised = Timed([] { Form6->SetWindowState(TWindowState::wsMaximized); });
    const bool maxKept = kept(top, caret);
    const bool maxRed = OccurrenceColours(Form6->RichEdit1, BusyAddress).empty();
    place(top, caret);
    const double iconic = Timed([] {
      Form6->SetWindowState(TWindowState::wsMinimized);
      Form6->SetWindowState(TWindowState::wsNormal);   // maximised again
    });
    const bool iconicKept = kept(top, caret);
    std::printf("; 120 pixels wider %.1f s (%s, %s); maximised %.1f s (%s, %s); minimised and restored %.1f s (%s)\n",
                wider, widerKept ? "line and caret kept" : "line or caret moved", widerRed ? "all red" : "NOT all red",
                maximised, maxKept ? "line and caret kept" : "line or caret moved", maxRed ? "all red" : "NOT all red",
                iconic, iconicKept ? "line and caret kept" : "line or caret moved");
    std::printf("row: \"Analyzed file\" window, 9.9.9.9 red on every other line of %d MB | 120 pixels wider %.1f s, "
                "maximised %.1f s, minimised and restored %.1f s%s | <= 5 s each | -\n",
                MB, wider, maximised, iconic, widerKept && widerRed && maxKept && maxRed && iconicKept ? "" : ", NOT as before");
  }
}

// One figure: Way is "window", "dense" (the window with an address on 3
// lines in 4), "busy" (9.9.9.9 on every other line), "resize", "settext" or
// "streamin".
void Figure(int MB, const std::string& Way) {
  std::string last;
  const bool window = Way == "window" || Way == "dense";
  const std::string text =
      Way == "busy" || Way == "resize"
          ? std::string()
          : MakeLog(static_cast<size_t>(MB) << 20, Way == "dense" ? TLog::Dense : TLog::Sparse, last);
  auto* form = new TBenchForm(Application);
  MainForm = form;
  form->Timer->SetEnabled(false);
  Form6 = new TForm6(Application);
  Form6->AfterConstruction();
  Form6->Show();
  Pump();
  const double base = MemoryMB();
  HWND edit = Form6->RichEdit1->Handle();
  if (Way == "busy" || Way == "resize") {
    BusyFigure(form, MB, Way == "resize");
    std::fflush(stdout);
    return;
  }
  std::printf("bench_analyzed_window | %3d MB log, %-8s | ", MB, Way.c_str());
  if (window) {
    form->AnalyzedLines.SetText(text);
    double t0 = BenchNow();
    Form6->ShowWholeFile();
    Pump();
    const double shown = BenchNow() - t0, memory = MemoryMB() - base;
    const int chars = Form6->RichEdit1->GetTextLen();
    std::printf("shown in %6.1f s (%d of %zu characters, +%.0f MB)", shown, chars, text.size(), memory);
    SearchedAddress = last;
    SearchFrom = 0;
    WORD key = VK_F3;
    t0 = BenchNow();
    Form6->RichEdit1KeyDown(Form6, key, TShiftState());
    const int caret = Form6->RichEdit1->SelStart();
    std::printf("; F3 to %s %.1f s (%s)", last.c_str(), BenchNow() - t0,
                caret < Form6->RichEdit1->GetTextLen() ? "found" : "not shown");
    Form6->corren->SetChecked(false);   // the whole file again: a second large text
    t0 = BenchNow();
    Form6->ShowEntries("8.8.8.8");
    Pump();
    const double entries = BenchNow() - t0;
    std::printf("; Show entries %.1f s (%s)\n", entries, Form6->StatusBar1->Panels(0)->Text().c_str());
    const bool dense = Way == "dense";
    std::printf("row: \"Analyzed file\" window, %d MB log%s | shown in %.1f s (%.2f of %.1f MB), \"Show entries\" "
                "%.1f s, peak %.0f MB | %s | +%.0f MB memory to show\n",
                MB, dense ? ", an address on 3 lines in 4" : "", shown, chars / 1048576.0, text.size() / 1048576.0,
                entries, MemoryMB(), dense ? "<= 5 s each" : "-", memory);
  } else {
    const double t0 = BenchNow();
    if (Way == "settext") {
      SetWindowTextA(edit, text.c_str());
    } else {
      TSource source{&text, 0};
      EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&source), 0, StreamIn};
      SendMessageA(edit, EM_STREAMIN, SF_TEXT, reinterpret_cast<LPARAM>(&es));
    }
    const double took = BenchNow() - t0, memory = MemoryMB() - base;
    std::printf("%6.1f s (+%.0f MB)\n", took, memory);
    std::printf("row: rich edit alone, %d MB log by %s | %.1f s, +%.0f MB | - | %.0f MB per MB\n", MB,
                Way == "settext" ? "WM_SETTEXT" : "EM_STREAMIN", took, memory, memory / MB);
  }
  std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
  uIPHelperAPI_Initialize();
  Forms_Initialize();
  if (argc == 3) {
    Figure(std::atoi(argv[1]), argv[2]);
  } else {
    const struct {
      int MB;
      const char* Way;
    } runs[] = {{10, "window"}, {100, "window"}, {1, "dense"},    {10, "dense"},   {1, "busy"},
                {10, "busy"},   {1, "resize"},    {1, "settext"}, {2, "settext"}, {1, "streamin"}};
    for (const auto& r : runs) {
      std::string command = std::string("\"") + argv[0] + "\" " + std::to_string(r.MB) + " " + r.Way;
      STARTUPINFOA si{};
      si.cb = sizeof si;
      PROCESS_INFORMATION pi{};
      if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) continue;
      WaitForSingleObject(pi.hProcess, INFINITE);
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
    }
  }
  Forms_Finalize();
  return 0;
}
