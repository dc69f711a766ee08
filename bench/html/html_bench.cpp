// Measuring and drawing the title and the three notices into a 514 x 137
// image: RenderHTMLText against QTextDocument with the same texts.
#include "platform/canvaspainter.h"
#include "platform/fonts.h"
#include "ui/html/htmlengine.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Text {
    QString markup;
    int pixels;
    bool bold;
};

// The texts as the labels render them: lines joined with one space.
const std::vector<Text> &texts()
{
    static const std::vector<Text> all = {
        {QStringLiteral("<B>Velmora <FONT color=\"#FF0000\">DA Ruvaruvi 2022</FONT></B>"), 21,
         true},
        {QString::fromUtf8(
             "<P align=\"center\">Před spuštěním aktualizace zkontrolujte,<br> zda máte "
             "<B><FONT color=\"#FF0000\">vypnutu aplikaci Velmora</FONT></B> <br> na "
             "všech počítačích v počítačové síti.<br></P>"),
         19, false},
        {QString::fromUtf8("<P align=\"center\">Aktualizace byla dokončena.<br></P>"), 19, false},
        {QString::fromUtf8(
             "<P align=\"center\"><FONT color=\"#FF0000\">Chyba při pokusu o připojení k "
             "serveru!</FONT><br> Restartujte počítač a spusťte aplikaci znovu!<br> "
             "Pokud chyba nastane znovu, spusťe aplikaci na jiném počítači!<br><br> "
             "Aplikace musí být spuštěna na počítači, <br> kde lze spustit aplikaci "
             "Velmora!<br></P>"),
         19, false},
    };
    return all;
}

QFont fontOf(const Text &t)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(t.pixels);
    f.setBold(t.bold);
    return f;
}

void BM_RenderHTMLText(benchmark::State &state)
{
    QImage image(514, 137, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        for (const Text &t : texts()) {
            // A fresh canvas per text, as every paint of a label makes one.
            QPainter painter(&image);
            PainterCanvas canvas(&painter);
            canvas.setFont(CanvasFont::fromQFont(fontOf(t), clBlack));
            canvas.setBrushColor(clBtnFace);
            HTMLRenderParams params;
            params.measureOnly = true;
            HTMLRenderResult size;
            RenderHTMLText(canvas, t.markup, {0, 0, 514, 137}, params, size);
            params.measureOnly = false;
            HTMLRenderResult drawn;
            RenderHTMLText(canvas, t.markup, {0, 0, 514, 137}, params, drawn);
            benchmark::DoNotOptimize(drawn.height);
        }
    }
}
BENCHMARK(BM_RenderHTMLText)->Unit(benchmark::kMicrosecond)->MinTime(0.2)->Repetitions(12);

void BM_QTextDocument(benchmark::State &state)
{
    QImage image(514, 137, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        for (const Text &t : texts()) {
            QTextDocument doc;
            doc.setDocumentMargin(0);
            doc.setDefaultFont(fontOf(t));
            doc.setHtml(t.markup);
            doc.setTextWidth(514);
            benchmark::DoNotOptimize(doc.size());
            QPainter painter(&image);
            doc.drawContents(&painter, QRectF(0, 0, 514, 137));
        }
    }
}
BENCHMARK(BM_QTextDocument)->Unit(benchmark::kMicrosecond)->MinTime(0.2)->Repetitions(12);

// Keeps the best CPU time per iteration of every benchmark over its
// repetitions: the machine is shared, and the best round is the one least
// disturbed by others.
class Reporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> best;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            const std::string name = run.run_name.function_name;
            const double t = run.GetAdjustedCPUTime();
            auto it = best.find(name);
            if (it == best.end() || t < it->second)
                best[name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterApplicationFonts();
    // The two benchmarks take turns, so that both meet the same load on a
    // shared machine; flags given on the command line come later and win.
    std::vector<char *> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto ours = reporter.best.find("BM_RenderHTMLText");
    const auto theirs = reporter.best.find("BM_QTextDocument");
    if (ours == reporter.best.end() || theirs == reporter.best.end() || ours->second <= 0)
        return 0;
    const double ratio = theirs->second / ours->second;
    std::printf("\nBest CPU time per round of the four texts: RenderHTMLText %.1f us, "
                "QTextDocument %.1f us: %.2f x faster (target: at least 3 x)%s\n",
                ours->second, theirs->second, ratio, ratio >= 3.0 ? "" : "  BELOW TARGET");
    return 0;
}
