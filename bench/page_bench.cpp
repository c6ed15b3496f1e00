#include "bench/page_bench.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/dos/x_display.h"
#include "tests/web/page_driver.h"

namespace {

namespace fs = std::filesystem;

// The size of the bytes compressed as gzip at its best, as a web server sends a page.
double GzipBytes(const std::string& bytes) {
    z_stream stream = {};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    std::vector<unsigned char> out(deflateBound(&stream, uLong(bytes.size())));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    const double size = double(stream.total_out);
    deflateEnd(&stream);
    return size;
}

// CPU seconds so far of every thread of every process in the process group, from the
// scheduler's nanoseconds.
double GroupCpuSeconds(pid_t group) {
    double seconds = 0;
    std::error_code error;
    for (const auto& process : fs::directory_iterator("/proc", error)) {
        std::ifstream stat(process.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(line.substr(close + 2));
        std::string state;
        long parent = 0, processGroup = 0;
        if (!(fields >> state >> parent >> processGroup) || processGroup != group) continue;
        for (const auto& task : fs::directory_iterator(process.path() / "task", error)) {
            std::ifstream schedstat(task.path() / "schedstat");
            double nanoseconds;
            if (schedstat >> nanoseconds) seconds += nanoseconds / 1e9;
        }
    }
    return seconds;
}

// Steps a millisecond: the slope of the DAC steps shown against their times.
double Slope(const std::vector<std::pair<double, int>>& points) {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (auto [x, y] : points) {
        if (y <= 0 || y >= 63) continue;  // before the fade or after it
        n += 1, sx += x, sy += y, sxx += x * x, sxy += x * y;
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Each frame drawn on the canvas, with its time and the green of the intro's white block at
// row 3, column 62, which comes up one DAC step a frame as the intro fades in.
const char kFadeRecorder[] = R"(
window.drawn = [];
const put = CanvasRenderingContext2D.prototype.putImageData;
CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
  const i = ((2 * 16 + 8) * image.width + 61 * 9 + 4) * 4;
  drawn.push([performance.now(), image.data[i + 1]]);
  return put.call(this, image, ...rest);
};
)";

// A page that does nothing but draw one band of cells of a 720x400 canvas, at the browser's
// next frame, as often as the intro's pulse steps (every third frame at 70.086 Hz): what the
// browser itself costs for the canvas that the intro changes.
const char kDrawOnlyPage[] = R"(<!DOCTYPE html>
<html><body style="margin: 0; background: #000"><canvas width="720" height="400"></canvas>
<script>
const context = document.querySelector("canvas").getContext("2d", { alpha: false });
const image = context.createImageData(720, 400);
const start = performance.now(), period = 3000 / 70.086;
let step = 0;
function draw() {
  ++step;
  for (let i = 368 * 720 * 4; i < 384 * 720 * 4; i += 4) {
    image.data[i] = step * 4 & 255;
    image.data[i + 3] = 255;
  }
  requestAnimationFrame(() => context.putImageData(image, 0, 0, 0, 368, 720, 16));
  setTimeout(draw, start + (step + 1) * period - performance.now());
}
draw();
document.documentElement.dataset.state = "running";
</script></body></html>
)";

// The share of a core that the browser's processes use, from 8 s after the page opened, over
// 16 s; and in *script, the share that the page's script and WebAssembly take of it.
double BrowserCpu(web::Browser& browser, web::Page& page, double* script = nullptr) {
    const auto scriptSeconds = [&page] {
        const web::Json metrics = page.Call("Performance.getMetrics");
        for (const web::Json& metric : metrics["metrics"]) {
            if (metric["name"] == "ScriptDuration") return metric["value"].get<double>();
        }
        return -1.0;
    };
    page.Call("Performance.enable");
    std::this_thread::sleep_for(std::chrono::seconds(8));
    const double cpu0 = GroupCpuSeconds(browser.Pid()), script0 = scriptSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(16));
    const double cpu1 = GroupCpuSeconds(browser.Pid()), script1 = scriptSeconds();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (script) *script = (script1 - script0) / wall;
    return (cpu1 - cpu0) / wall;
}

}  // namespace

PageFigures MeasurePage(const std::string& page) {
    PageFigures f;
    const std::string bytes = xdisplay::ReadWholeFile(page);
    f.bytes = double(bytes.size());
    f.gzipBytes = GzipBytes(bytes);

    web::Browser browser;
    std::vector<double> firstFrames, loads;
    for (int run = 0; run < 5; ++run) {
        web::Page tab(browser, page);
        tab.WaitForState("running");
        const web::Json times = tab.Evaluate(
            "new Promise((resolve) => { const look = () => { const first = "
            "performance.getEntriesByName('first frame'); const navigation = "
            "performance.getEntriesByType('navigation')[0]; if (first.length && "
            "navigation.loadEventEnd > 0) resolve([first[0].startTime, navigation.loadEventEnd]); "
            "else setTimeout(look, 10); }; look(); })");
        firstFrames.push_back(times[0]);
        loads.push_back(times[1]);
    }
    f.firstFrameMs = Median(firstFrames);
    f.loadMs = Median(loads);

    {
        web::Page fade(browser, page, "", kFadeRecorder);
        std::this_thread::sleep_for(std::chrono::seconds(3));  // the intro is in by 1.9 s
        std::vector<std::pair<double, int>> points;
        for (const web::Json& point : fade.Evaluate("drawn")) {
            points.push_back({point[0].get<double>(), (point[1].get<int>() * 63 + 127) / 255});
        }
        f.fadeMs = 64 / Slope(points);
    }

    // The intro waits for a key that never comes, in a browser of its own; and the page that
    // only draws as often.
    {
        web::Browser alone;
        web::Page intro(alone, page);
        f.introCpu = BrowserCpu(alone, intro, &f.introScript);
    }
    web::Browser alone;
    const fs::path drawOnly = alone.Work() / "draw-only.html";
    xdisplay::WriteWholeFile(drawOnly, kDrawOnlyPage);
    web::Page drawing(alone, drawOnly.string());
    f.drawOnlyCpu = BrowserCpu(alone, drawing);
    return f;
}
