// The preview page in a real browser: headless chromium renders it to a screenshot, and every
// embedded bitmap must appear there, drawn at its own size in its own colour. Skipped when no
// chromium is installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "png_decode.h"
#include "support.h"

namespace river::test {
namespace {

// Checks the preview page by counting pixels: the test converts the samples, has avbinfo write the
// page, lets RunBrowser take a screenshot and decodes that. PictureOf reads the size and colour to
// look for from each expected bitmap, and CountColour's total must equal that bitmap's width times
// height. FindChromium goes first, since without a browser on PATH the test is skipped before
// anything is built.
std::string FindChromium() {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(start, end - start) + "/chromium";
    // An empty PATH entry is passed over; it would otherwise turn into /chromium.
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

// Runs the browser with its output in `log`; gives up on a browser that hangs.
int RunBrowser(const std::vector<std::string>& command, const std::string& log) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDOUT_FILENO);
    dup2(fd, STDERR_FILENO);
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, STDIN_FILENO);
    // The child leads its own process group, so that a timeout can also kill the helper processes
    // the browser starts.
    setpgid(0, 0);
    std::vector<char*> argv;
    for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and buffered output copied from
    // the test process.
    _exit(127);
  }
  const std::time_t giveUp = std::time(nullptr) + 180;
  int status = 0;
  // With WNOHANG, 0 means that the child still runs, so this polls every 100 ms for about 180
  // seconds.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::time(nullptr) > giveUp) {
      // The negative pid addresses the whole group; the waitpid after it reaps the child, and -2
      // tells a timeout from a failed fork.
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -2;
    }
    usleep(100 * 1000);
  }
  // Death by a signal is reported as in a shell: SIGKILL, 9, gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Picture {
  int width;
  int height;
  unsigned char r, g, b;
};

// The size and colour of one of the samples' one-colour bitmaps.
Picture PictureOf(const Bytes& bmp) {
  // Without the cast, a colour byte above 127 would come out negative where char is signed.
  const auto at = [&bmp](size_t i) { return static_cast<unsigned char>(bmp[i]); };
  // The first pixel, at byte 54, speaks for the whole bitmap. BMP stores blue, green, red, so red
  // is at 56.
  return Picture{static_cast<int>(GetU32(bmp, 18)), static_cast<int>(GetU32(bmp, 22)), at(56),
                 at(55), at(54)};
}

size_t CountColour(const RgbImage& shot, const Picture& p) {
  size_t count = 0;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const unsigned char* px = shot.At(x, y);
      // Each channel may be off by 2, so a red of 230 matches 228 to 232.
      if (std::abs(px[0] - p.r) <= 2 && std::abs(px[1] - p.g) <= 2 && std::abs(px[2] - p.b) <= 2) {
        ++count;
      }
    }
  }
  return count;
}

TEST(PreviewInBrowser, EveryBitmapIsDrawnAtItsSize) {
  const std::string chromium = FindChromium();
  if (chromium.empty()) GTEST_SKIP() << "chromium is not installed (apt-get install chromium)";
  TempDir dir;
  // Easy mode leaves out mask A, a copy of the image; with it, an image's colour would be counted
  // twice.
  ConvertSamples(dir, true);
  const RunResult run = RunAvbinfoIn(dir.path(), {"--html", "page.html", "HEAD.avb"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  dir.MakeDir("profile");

  // The scale factor of 1 makes one bitmap pixel one screenshot pixel, which the area check needs,
  // and the window must be tall enough to show all the bitmaps.
  std::vector<std::string> command{chromium,
                                   "--headless",
                                   "--disable-gpu",
                                   "--disable-quic",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--hide-scrollbars",
                                   "--force-device-scale-factor=1",
                                   "--user-data-dir=" + (dir / "profile"),
                                   "--screenshot=" + (dir / "shot.png"),
                                   "--window-size=1000,1400"};
  if (geteuid() == 0) command.push_back("--no-sandbox");  // chromium refuses root otherwise
  command.push_back("file://" + (dir / "page.html"));
  const int status = RunBrowser(command, dir / "browser.log");
  // The screenshot decides, not the exit status, which only helps to explain a failure.
  ASSERT_TRUE(dir.Has("shot.png")) << "status " << status << "\n" << dir.Read("browser.log");

  RgbImage shot;
  std::string error;
  ASSERT_TRUE(DecodePng(dir.Read("shot.png"), &shot, &error)) << error;
  EXPECT_EQ(shot.width, 1000);

  std::vector<Bytes> bitmaps{SampleHead().icon};
  for (const AvbGroup& g : SampleHead().groups) bitmaps.insert(bitmaps.end(), {g.image, g.mask});
  for (const AvbGroup& g : SampleBody().groups) bitmaps.insert(bitmaps.end(), {g.image, g.mask});
  for (const Bytes& bmp : bitmaps) {
    const Picture p = PictureOf(bmp);
    const size_t area = static_cast<size_t>(p.width) * static_cast<size_t>(p.height);
    // Drawn once, unscaled: exactly its own pixels in its colour, as nothing else on the page
    // uses these colours.
    EXPECT_EQ(CountColour(shot, p), area) << p.width << " x " << p.height << " rgb " << int{p.r}
                                          << "," << int{p.g} << "," << int{p.b};
  }
}

}  // namespace
}  // namespace river::test
