#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "doctor/Apart.h"
#include "doctor/Checks.h"
#include "doctor/Report.h"
#include "platform/foundation/FileDescriptor.h"
#include "sandbox/Sandbox.h"
#include "tests/support/CannedServer.h"
#include "tests/support/TemporaryDirectory.h"

namespace kestrova::doctor {
namespace {

namespace fs = std::filesystem;

// All that was found, a line each.
std::string textOf(const Findings& findings) {
  std::string text;
  for (const auto& finding : findings) text += textReport(finding, false);
  return text;
}

// Whether something of that severity was found that matches, and whoever reads it is told what to
// do where not all is well.
testing::AssertionResult finds(const Findings& findings, Severity severity,
                               const std::string& pattern) {
  const testing::Matcher<std::string> matches(testing::ContainsRegex(pattern));
  for (const auto& finding : findings) {
    if (finding.severity == severity && matches.Matches(finding.found)) {
      const bool isHelpful = severity == Severity::ok || !finding.advice.empty();
      if (isHelpful) return testing::AssertionSuccess();
    }
  }
  return testing::AssertionFailure() << "not /" << pattern << "/ in\n" << textOf(findings);
}

class Doctor : public testing::Test {
 protected:
  void write(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  const test::TemporaryDirectory directory;
  Machine machine;
};

TEST_F(Doctor, MissesWhatIsNotInTheBundle) {
  machine.bundle = directory.path() / "Kestrova.bundle";
  EXPECT_TRUE(finds(checkBundle(machine), Severity::failure, "no resource bundle at .*Kestrova"));

  fs::copy(KESTROVA_BUNDLE_DIR, machine.bundle, fs::copy_options::recursive);
  EXPECT_EQ(worst(checkBundle(machine)), Severity::ok) << textOf(checkBundle(machine));
  fs::remove(machine.bundle / "Exo-Bold.ttf");
  fs::resize_file(machine.bundle / "headGIF.gif", 0);
  write(machine.bundle / "Exo-Light.ttf", "<html>");
  fs::remove_all(machine.bundle / "FrameworkStoryboard");
  const auto findings = checkBundle(machine);
  EXPECT_TRUE(finds(findings, Severity::failure, "^Exo-Bold.ttf is missing$"));
  EXPECT_TRUE(finds(findings, Severity::failure, "^Exo-Light.ttf is damaged$"));
  EXPECT_TRUE(finds(findings, Severity::failure, "^headGIF.gif is damaged$"));
  EXPECT_TRUE(finds(findings, Severity::failure, "the screens .* are missing"));
  EXPECT_EQ(findings.size(), 4U) << textOf(findings);

  machine.bundle.clear();
  EXPECT_EQ(worst(checkBundle(machine)), Severity::ok) << "beside the program";
}

TEST_F(Doctor, MissesEveryFileOfTheBundleButTheLicences) {
  machine.bundle = directory.path() / "Kestrova.bundle";
  fs::copy(KESTROVA_BUNDLE_DIR, machine.bundle, fs::copy_options::recursive);
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(machine.bundle)) {
    const auto name = entry.path().filename().string();
    // Flags are all alike: one stands for them.
    const bool isFlag = name.size() == std::string_view("de.svg").size() && name != "de.svg";
    if (entry.is_regular_file() && !isFlag && !name.ends_with("LICENSE.txt")) {
      files.push_back(entry.path());
    }
  }
  ASSERT_GT(files.size(), 40U);
  const auto aside = directory.path() / "aside";
  for (const auto& file : files) {
    fs::rename(file, aside);
    EXPECT_GE(worst(checkBundle(machine)), Severity::warning) << file;
    fs::rename(aside, file);
  }
  fs::remove(machine.bundle / "de.svg");
  EXPECT_TRUE(finds(checkBundle(machine), Severity::warning, "missing: 1, the first is de.svg$"));
}

TEST_F(Doctor, SaysWhichCameraCanBeUsedAndWhyAnotherCannot) {
  machine.devices = directory.path();
  EXPECT_TRUE(finds(checkCameras(machine), Severity::failure, "^no camera can be used$"));

  // Nodes that are none of the video system's.
  for (const auto* name : {"video0", "video1", "video2", "video3", "video10", "videodev"}) {
    write(machine.devices / name, "");
  }
  EXPECT_TRUE(finds(checkCameras(machine), Severity::note, "/video10 is no camera$"));
  EXPECT_TRUE(finds(checkCameras(machine), Severity::failure, "^no camera can be used$"));

  const auto giveTo = [&](const char* node, gid_t group, mode_t mode) {
    const auto path = machine.devices / node;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(path.c_str(), 0, group), 0);
    }
  };
  // A number that no group has: it is named by that.
  constexpr gid_t kVideo = 54321;
  giveTo("video0", kVideo, 0660);
  giveTo("video1", kVideo, 0660);
  giveTo("video3", 0, 0660);
  machine.camera = [](const fs::path& device) {
    const auto name = device.filename();
    CameraFacts facts;
    if (name == "video0") {
      facts = {0, true, "A \x1b[31mcamera", {{"MJPG", 1920, 1080, 30}, {"YUYV", 640, 480, 0}}};
    }
    if (name == "video1" || name == "video3") facts.error = EACCES;
    if (name == "video2") facts.error = EBUSY;
    return facts;
  };
  const auto hold = [&](const char* node) {
    return platform::FileDescriptor(::open((machine.devices / node).c_str(), O_RDONLY | O_CLOEXEC));
  };
  const auto holder = hold("video0");
  const auto busy = hold("video2");
  const auto findings = checkCameras(machine);
  EXPECT_TRUE(finds(findings, Severity::ok,
                    "/video0: .*camera, MJPG up to 1920 x 1080 at 30 a second, YUYV up to "
                    "640 x 480; open to \\w+ and the group \\w+$"));
  EXPECT_EQ(textOf(findings).find('\x1b'), std::string::npos);
  const auto me = "held by doctor_test \\(process " + std::to_string(getpid()) + "\\)$";
  EXPECT_TRUE(finds(findings, Severity::warning, "/video0 is " + me));
  EXPECT_TRUE(finds(findings, Severity::warning, "/video2: Device or resource busy; " + me));
  EXPECT_TRUE(finds(findings, Severity::warning, "/video1: Permission denied$"));
  const auto text = textOf(findings);
  if (::geteuid() == 0) {
    EXPECT_NE(text.find("usermod -aG 54321 NAME"), std::string::npos) << text;
    EXPECT_NE(text.find("It is open to root. Open it to the group video"), std::string::npos);
  }
  EXPECT_EQ(text.find("-aG root"), std::string::npos) << "nobody is to join the superuser's group";
  EXPECT_EQ(worst(findings), Severity::warning);
}

TEST_F(Doctor, CountsNoCameraWhoseFormatsNobodyReads) {
  machine.devices = directory.path();
  write(machine.devices / "video0", "");
  machine.camera = [](const fs::path&) {
    return CameraFacts{0, true, "unicam", {{"RG10", 3280, 2464, 0}, {"H264", 1920, 1080, 30}}};
  };
  const auto findings = checkCameras(machine);
  EXPECT_TRUE(finds(findings, Severity::warning,
                    "/video0: unicam gives no format that the SDK reads: RG10 up to 3280 x 2464, "
                    "H264 up to 1920 x 1080 at 30 a second$"));
  EXPECT_TRUE(finds(findings, Severity::failure, "^no camera can be used$"));
}

TEST_F(Doctor, LooksWhetherFilesCanBeKeptAndNobodyElseReadsThem) {
  machine.data = directory.path() / "data";
  machine.application = "kiosk";
  EXPECT_TRUE(finds(checkDocuments(machine), Severity::ok,
                    "data/kiosk/Documents can be written, room for [0-9]+ MiB$"));
  EXPECT_TRUE(fs::is_empty(directory.path())) << "it leaves something behind";

  const auto documents = machine.data / "kiosk" / "Documents";
  fs::create_directories(documents);
  fs::permissions(documents, fs::perms(0755));
  EXPECT_TRUE(finds(checkDocuments(machine), Severity::warning, "is open to other users$"));
  fs::permissions(documents, fs::perms(0700));
  EXPECT_TRUE(finds(checkDocuments(machine), Severity::ok, "and is the user's alone, room for"));
  machine.roomWanted = UINT64_MAX;
  EXPECT_TRUE(finds(checkDocuments(machine), Severity::warning, "has room for [0-9]+ MiB only$"));
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(documents.c_str(), 65534, 65534), 0);
    EXPECT_TRUE(finds(checkDocuments(machine), Severity::failure, "belongs to another user$"));
  }
  fs::remove_all(documents);
  write(documents, "");
  EXPECT_TRUE(finds(checkDocuments(machine), Severity::failure, "Documents is no folder$"));
  // Where nobody can make a folder, the superuser included.
  machine.data = "/proc/nothing";
  EXPECT_TRUE(finds(checkDocuments(machine), Severity::failure, "^nothing can be kept in /proc"));
}

class DoctorOfTheBackend : public Doctor {
 protected:
  // The program's own way to a server of this machine.
  void visit(std::uint16_t port, fs::path authority) {
    machine.backend = "localhost:" + std::to_string(port);
    machine.authorities = std::move(authority);
    findings = checkBackend(machine);
  }

  Findings findings;
};

TEST_F(DoctorOfTheBackend, RefusesTheCertificatesThatTheSDKRefuses) {
  sandbox::Options options;
  options.port = options.listingPort = 0;
  options.store = directory.path();
  auto started = sandbox::Sandbox::start(std::move(options));
  ASSERT_TRUE(started);
  const auto server = std::move(started).value();
  visit(server->port(), server->authorityFile());
  EXPECT_TRUE(finds(findings, Severity::ok, "answers, and is who it says$"));
  EXPECT_TRUE(finds(findings, Severity::ok, "^the certificate is good for [1-9][0-9]* days"));
  EXPECT_TRUE(finds(findings, Severity::ok, "^the clocks differ by [01] s at most$"));
  EXPECT_TRUE(server->requests().empty()) << "the look is no request of an application's";
  machine.certificateMargin = std::chrono::hours(24 * 365 * 100);
  visit(server->port(), server->authorityFile());
  EXPECT_TRUE(finds(findings, Severity::warning, "^the certificate is good for [1-9][0-9]* days"));

  visit(server->port(), {});
  EXPECT_TRUE(finds(findings, Severity::failure, "certificate"));
  EXPECT_EQ(findings.size(), 1U);
  visit(server->port(), directory.path() / "none.pem");
  EXPECT_TRUE(finds(findings, Severity::failure, "none\\.pem"));
  for (const auto& [fault, why] : {std::pair{"expired-certificate", "expired"},
                                   {"wrong-host", "does not match|localhost"},
                                   {"unknown-authority", "issuer|authority"}}) {
    const auto scenario = sandbox::parseScenario(fault);
    ASSERT_TRUE(scenario) << scenario.error();
    server->clearScenarios();
    ASSERT_TRUE(server->setScenario(scenario.value()));
    visit(server->port(), server->authorityFile());
    EXPECT_TRUE(finds(findings, Severity::failure, why));
  }
}

TEST_F(DoctorOfTheBackend, ComparesTheClocksAndSendsNoData) {
  std::string date;
  std::string request;
  test::CannedServer server([&](const sandbox::HttpRequest& arrived) {
    request = arrived.head + arrived.body;
    sandbox::HttpAnswer answer;
    answer.status = 404;
    answer.headers = {{"Date", date}};
    return answer;
  });
  const auto now = std::time(nullptr);
  const auto at = [&](std::time_t time) {
    std::array<char, 64> text{};
    std::tm parts{};
    ::gmtime_r(&time, &parts);
    return std::string(
        text.data(), std::strftime(text.data(), text.size(), "%a, %d %b %Y %H:%M:%S GMT", &parts));
  };
  const auto look = [&](std::time_t time) {
    date = at(time);
    visit(server.port(), server.configuration().trustedAuthorities);
  };
  look(now);
  EXPECT_TRUE(finds(findings, Severity::ok, "^the clocks differ by"));
  EXPECT_TRUE(request.starts_with("HEAD / HTTP/1.1\r\n")) << request;
  EXPECT_TRUE(request.ends_with("\r\n\r\n")) << request;
  look(now - 3600);
  EXPECT_TRUE(finds(findings, Severity::warning, "clock is 36[0-9][0-9] s ahead of the backend's"));
  look(now + 3600);
  EXPECT_TRUE(
      finds(findings, Severity::warning, "clock is 3[56][0-9][0-9] s behind the backend's"));
}

TEST_F(DoctorOfTheBackend, SaysWhyNobodyIsReached) {
  machine.authorities.clear();
  machine.backend = "nobody.invalid";
  EXPECT_TRUE(finds(checkBackend(machine), Severity::failure, "resolve host"));
  machine.backend = "127.0.0.1:1";
  EXPECT_TRUE(finds(checkBackend(machine), Severity::failure, "connect"));

  // One that takes the connection and is silent.
  const platform::FileDescriptor silent(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  auto* const name = reinterpret_cast<sockaddr*>(&address);
  ASSERT_EQ(::bind(silent.get(), name, size), 0);
  ASSERT_EQ(::listen(silent.get(), 1), 0);
  ASSERT_EQ(::getsockname(silent.get(), name, &size), 0);
  machine.backend = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  machine.patience = std::chrono::milliseconds(300);
  EXPECT_TRUE(finds(checkBackend(machine), Severity::failure, "timed out|timeout"));

  ASSERT_EQ(::setenv("https_proxy", "http://user:secret@127.0.0.1:1", 1), 0);
  findings = checkBackend(machine);
  ::unsetenv("https_proxy");
  EXPECT_TRUE(finds(findings, Severity::note, "proxy http://127.0.0.1:1$"));
  EXPECT_EQ(textOf(findings).find("secret"), std::string::npos);
}

// A proxy of its own time: takes one connection, tunnels it to the port and ends with it.
class LateProxy {
 public:
  explicit LateProxy(std::uint16_t target)
      : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    auto address = loopback(0);
    socklen_t size = sizeof address;
    auto* const name = reinterpret_cast<sockaddr*>(&address);
    EXPECT_EQ(::bind(listener_.get(), name, size), 0);
    EXPECT_EQ(::listen(listener_.get(), 1), 0);
    EXPECT_EQ(::getsockname(listener_.get(), name, &size), 0);
    port_ = ntohs(address.sin_port);
    thread_ = std::jthread([this, target] { serve(target); });
  }
  std::uint16_t port() const { return port_; }

 private:
  static constexpr int kPatience = 5000;

  static sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
  }
  void serve(std::uint16_t target) const {
    pollfd arrival{listener_.get(), POLLIN, 0};
    if (::poll(&arrival, 1, kPatience) <= 0) return;
    const platform::FileDescriptor client(::accept(listener_.get(), nullptr, nullptr));
    const platform::FileDescriptor backend(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const auto address = loopback(target);
    if (::connect(backend.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
      return;
    std::array<char, 16384> block{};
    if (::recv(client.get(), block.data(), block.size(), 0) <= 0) return;
    constexpr std::string_view kAnswer =
        "HTTP/1.1 200 OK\r\nDate: Mon, 01 Jan 2024 00:00:00 GMT\r\n\r\n";
    ::send(client.get(), kAnswer.data(), kAnswer.size(), MSG_NOSIGNAL);
    std::array<pollfd, 2> ends{{{client.get(), POLLIN, 0}, {backend.get(), POLLIN, 0}}};
    while (::poll(ends.data(), ends.size(), kPatience) > 0) {
      for (std::size_t i = 0; i < ends.size(); ++i) {
        if (ends.at(i).revents == 0) continue;
        const auto count = ::recv(ends.at(i).fd, block.data(), block.size(), 0);
        if (count <= 0) return;
        ::send(ends.at(1 - i).fd, block.data(), static_cast<std::size_t>(count), MSG_NOSIGNAL);
      }
    }
  }

  platform::FileDescriptor listener_;
  std::uint16_t port_ = 0;
  std::jthread thread_;
};

TEST_F(DoctorOfTheBackend, DoesNotTakeTheProxysClockForTheBackends) {
  // A backend that does not say what time it is.
  test::CannedServer server([](const sandbox::HttpRequest&) { return sandbox::HttpAnswer{}; });
  const LateProxy proxy(server.port());
  const auto address = "http://127.0.0.1:" + std::to_string(proxy.port());
  ASSERT_EQ(::setenv("https_proxy", address.c_str(), 1), 0);
  visit(server.port(), server.configuration().trustedAuthorities);
  ::unsetenv("https_proxy");
  EXPECT_TRUE(finds(findings, Severity::ok, "answers, and is who it says$"));
  EXPECT_TRUE(finds(findings, Severity::note, "does not say what time"));
  EXPECT_EQ(worst(findings), Severity::note);
}

TEST(Report, KeepsLettersAndReplacesWhatATerminalObeys) {
  const Finding finding{
      "camera", Severity::ok, "\u00e9 \U0001F600 \x1b[31m \u009b \u202e \n \xff", {}};
  EXPECT_EQ(textReport(finding, false),
            "ok       camera     \u00e9 \U0001F600 ?[31m ? ? ? \ufffd\n");
}

// The program itself, in an environment of the test's.
class DoctorProgram : public Doctor {
 protected:
  // Standard output; the exit status to `status`.
  std::string run(const std::string& environment, const std::string& arguments) {
    const auto command = "env -u QT_QPA_PLATFORM -u QT_IM_MODULE -u DISPLAY -u WAYLAND_DISPLAY " +
                         environment + " " DOCTOR_PROGRAM " " + arguments + " 2>/dev/null";
    std::string output;
    // NOLINTNEXTLINE(cert-env33-c): the command is the test's own.
    FILE* const pipe = ::popen(command.c_str(), "r");
    std::array<char, 4096> block{};
    while (const auto count = std::fread(block.data(), 1, block.size(), pipe)) {
      output.append(block.data(), count);
    }
    const int ended = ::pclose(pipe);
    status = WIFEXITED(ended) ? WEXITSTATUS(ended) : -1;
    return output;
  }
  Findings report(const std::string& environment, const std::string& arguments) {
    const auto output = run(environment, arguments + " --json");
    const auto findings = parsedReport(output);
    EXPECT_TRUE(findings && !findings->empty()) << "no report: " << output;
    return findings.value_or(Findings{});
  }

  int status = -1;
};

TEST_F(DoctorProgram, SurvivesADisplayPlatformThatEndsTheProcess) {
  EXPECT_TRUE(
      finds(report("QT_QPA_PLATFORM=bogus", "--check display"), Severity::failure, "bogus"));
  EXPECT_EQ(status, 2);
  EXPECT_TRUE(finds(report("QT_QPA_PLATFORM=xcb", "--check display"), Severity::failure,
                    "could not connect to display|xcb"));
  const auto framebuffer = report("-u XDG_RUNTIME_DIR QT_QPA_PLATFORM=eglfs", "--check display");
  EXPECT_EQ(textOf(framebuffer).find("XDG_RUNTIME_DIR"), std::string::npos) << textOf(framebuffer);
  const auto offscreen = report("QT_QPA_PLATFORM=offscreen", "--check display");
  EXPECT_TRUE(finds(offscreen, Severity::warning, "platform offscreen"));
  EXPECT_TRUE(finds(offscreen, Severity::ok, "[0-9]+ x [0-9]+ points, scale 1$"));
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(finds(report("QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=4", "--check=display"),
                    Severity::warning, "200 x 200 points, scale 4, which is too small"));
  const auto fonts = directory.path() / "fonts.conf";
  write(fonts, "<?xml version='1.0'?><fontconfig><cachedir>" + directory.path().string() +
                   "</cachedir></fontconfig>");
  EXPECT_TRUE(finds(
      report("QT_QPA_PLATFORM=offscreen FONTCONFIG_FILE=" + fonts.string(), "--check display"),
      Severity::warning, "no typefaces"));
}

TEST_F(DoctorProgram, MissesTheEncoderAndTheInputMethod) {
  const auto empty = directory.path().string();
  EXPECT_EQ(worst(report("", "--check media")), Severity::ok);
  EXPECT_EQ(status, 0);
  const auto media = report("GST_PLUGIN_SYSTEM_PATH=" + empty + " GST_PLUGIN_PATH=" + empty +
                                " GST_REGISTRY=" + empty + "/registry",
                            "--check media");
  EXPECT_TRUE(finds(media, Severity::failure, "^openh264enc is missing"));
  EXPECT_TRUE(fs::is_empty(directory.path())) << "it leaves the framework's list behind";
  EXPECT_EQ(worst(report("-u GST_REGISTRY XDG_CACHE_HOME=" + empty, "--check media")),
            Severity::ok);
  EXPECT_TRUE(fs::is_empty(directory.path())) << "it leaves the framework's list behind";
  EXPECT_NE(textOf(media).find("gstreamer1.0-plugins-bad"), std::string::npos);

  EXPECT_TRUE(finds(report("QT_IM_MODULE=nonesuch", "--check input"), Severity::warning,
                    "\"nonesuch\", which is not installed"));
  EXPECT_TRUE(finds(report("QT_IM_MODULE=compose", "--check input"), Severity::ok, "compose"));
  EXPECT_LE(worst(report("", "--check input")), Severity::note);
}

TEST_F(DoctorProgram, AnswersWrongCallsWithoutLooking) {
  for (const auto* call :
       {"--chek display", "--check", "--check nothing", "--program a/b", "--backend ''",
        "--backend https://localhost", "--backend user:secret@localhost"}) {
    EXPECT_EQ(run("", call), "") << call;
    EXPECT_EQ(status, 64) << call;
  }
  EXPECT_NE(run("", "--help").find("exit status"), std::string::npos);
  EXPECT_EQ(status, 0);
}

TEST_F(DoctorProgram, FailsWhereItsReportCannotBeWritten) {
  run("", "--check input");
  ASSERT_EQ(status, 0);
  run("", "--check input >/dev/full");
  EXPECT_EQ(status, 2);
  run("", "--check input --json >/dev/full");
  EXPECT_EQ(status, 2);
}

TEST_F(DoctorProgram, ReportsEachCheckInLinesAndAsOneDocument) {
  const auto options =
      "--backend 127.0.0.1:1 --program kiosk --bundle " + directory.path().string() + "/none";
  const auto environment =
      "QT_QPA_PLATFORM=offscreen XDG_DATA_HOME=" + directory.path().string() + "/data";
  const auto findings = report(environment, options);
  EXPECT_EQ(status, 2);
  for (const auto& check : checks()) {
    EXPECT_TRUE(std::any_of(findings.begin(), findings.end(), [&](const auto& finding) {
      return finding.check == check.name;
    })) << check.name;
  }
  const auto lines = run(environment, options);
  EXPECT_NE(lines.find("failure  bundle     no resource bundle"), std::string::npos) << lines;
  EXPECT_NE(lines.find("\nA verification will not work here: failures "), std::string::npos);
  EXPECT_NE(run("", "--check input").find("\nWhat was looked at is in order.\n"),
            std::string::npos);
}

// The machine's patience with a check that answers.
constexpr auto kLong = std::chrono::seconds(30);

Findings runApart(Findings (*check)(const Machine&), std::chrono::milliseconds patience) {
  Machine machine;
  machine.patience = patience;
  return runApart(Check{"camera", check, true}, machine);
}

TEST(Apart, TakesACheckThatHangsOrDiesForAFailure) {
  EXPECT_TRUE(finds(runApart(
                        [](const Machine&) -> Findings {
                          for (;;) ::pause();
                        },
                        std::chrono::milliseconds(200)),
                    Severity::failure, "^no end after 0 s$"));
  EXPECT_TRUE(finds(runApart([](const Machine&) -> Findings { ::_exit(0); }, kLong),
                    Severity::failure, "without a word"));
  EXPECT_TRUE(finds(runApart(
                        [](const Machine&) -> Findings {
                          std::fputs("the driver is broken\nmore\n", stderr);
                          std::abort();
                        },
                        kLong),
                    Severity::failure, "^the driver is broken$"));
  EXPECT_TRUE(
      finds(runApart([](const Machine&) -> Findings { throw std::runtime_error("lost"); }, kLong),
            Severity::failure, "runtime_error|lost"));
}

TEST(Apart, ReadsAReportWhateverElseTheCheckPrintsAndStarts) {
  // Ends what the check starts, at the latest with this process.
  static std::array<int, 2> life{};
  ASSERT_EQ(::pipe2(life.data(), O_CLOEXEC), 0);
  const auto findings = runApart(
      [](const Machine&) -> Findings {
        std::puts("what a library says");
        std::fputs(std::string(100000, '!').c_str(), stderr);
        // A helper that keeps the outputs open.
        if (::fork() == 0) {
          ::dup2(life[0], STDIN_FILENO);
          ::execlp("cat", "cat", nullptr);
          ::_exit(1);
        }
        return {{"camera", Severity::note, std::string(200000, 'x'), "nothing"}};
      },
      kLong);
  ::close(life[0]);
  ::close(life[1]);
  EXPECT_TRUE(finds(findings, Severity::note, "^xxx"));
  EXPECT_EQ(findings.size(), 1U);
}

}  // namespace
}  // namespace kestrova::doctor
