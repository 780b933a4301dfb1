#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <regex>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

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
  for (const auto& finding : findings) {
    if (finding.severity == severity && std::regex_search(finding.found, std::regex(pattern))) {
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

TEST_F(Doctor, SaysWhichCameraCanBeUsedAndWhyAnotherCannot) {
  machine.devices = directory.path();
  EXPECT_TRUE(finds(checkCameras(machine), Severity::failure, "^no camera can be used$"));

  // Nodes that are none of the video system's.
  for (const auto* name : {"video0", "video1", "video2", "video10", "videodev"}) {
    write(machine.devices / name, "");
  }
  EXPECT_TRUE(finds(checkCameras(machine), Severity::note, "/video10 is no camera$"));
  EXPECT_TRUE(finds(checkCameras(machine), Severity::failure, "^no camera can be used$"));

  ASSERT_EQ(::chmod((machine.devices / "video0").c_str(), 0660), 0);
  ASSERT_EQ(::chmod((machine.devices / "video1").c_str(), 0600), 0);
  machine.camera = [](const fs::path& device) {
    const auto name = device.filename();
    CameraFacts facts;
    if (name == "video0") {
      facts = {0, true, "A \x1b[31mcamera", {{"MJPG", 1920, 1080, 30}, {"YUYV", 640, 480, 0}}};
    }
    if (name == "video1") facts.error = EACCES;
    if (name == "video2") facts.error = EBUSY;
    return facts;
  };
  const auto holder =
      platform::FileDescriptor(::open((machine.devices / "video0").c_str(), O_RDONLY | O_CLOEXEC));
  const auto findings = checkCameras(machine);
  EXPECT_TRUE(finds(findings, Severity::ok,
                    "/video0: .*camera, MJPG up to 1920 x 1080 at 30 a second, YUYV up to "
                    "640 x 480; open to \\w+ and the group \\w+$"));
  EXPECT_EQ(textOf(findings).find('\x1b'), std::string::npos);
  EXPECT_TRUE(
      finds(findings, Severity::warning,
            "/video0 is held by doctor_test \\(process " + std::to_string(getpid()) + "\\)"));
  EXPECT_TRUE(finds(findings, Severity::warning, "/video1: Permission denied$"));
  EXPECT_NE(textOf(findings).find("usermod"), std::string::npos);
  EXPECT_TRUE(finds(findings, Severity::warning, "/video2: Device or resource busy$"));
  EXPECT_EQ(worst(findings), Severity::warning);
}

TEST_F(Doctor, LooksWhetherFilesCanBeKeptAndNobodyElseReadsThem) {
  machine.data = directory.path() / "data";
  machine.application = "kiosk";
  EXPECT_TRUE(finds(checkDocuments(machine), Severity::ok, "data/kiosk/Documents can be written$"));
  EXPECT_TRUE(fs::is_empty(directory.path())) << "it leaves something behind";

  const auto documents = machine.data / "kiosk" / "Documents";
  fs::create_directories(documents);
  fs::permissions(documents, fs::perms(0755));
  EXPECT_TRUE(finds(checkDocuments(machine), Severity::warning, "is open to other users$"));
  fs::permissions(documents, fs::perms(0700));
  EXPECT_EQ(worst(checkDocuments(machine)), Severity::ok);
  machine.roomWanted = UINT64_MAX;
  EXPECT_TRUE(finds(checkDocuments(machine), Severity::warning, "has room for \\d+ MiB only$"));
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
  EXPECT_TRUE(finds(findings, Severity::ok, "^the certificate is good for [1-9]\\d* days"));
  EXPECT_TRUE(finds(findings, Severity::note, "does not say what time"));
  machine.certificateMargin = std::chrono::hours(24 * 365 * 100);
  visit(server->port(), server->authorityFile());
  EXPECT_TRUE(finds(findings, Severity::warning, "^the certificate is good for [1-9]\\d* days"));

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
  EXPECT_TRUE(finds(findings, Severity::warning, "clock is 36\\d\\d s ahead of the backend's"));
  look(now + 3600);
  EXPECT_TRUE(finds(findings, Severity::warning, "clock is 3[56]\\d\\d s behind the backend's"));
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
    return parsedReport(run(environment, arguments + " --json")).value_or(Findings{});
  }

  int status = -1;
};

TEST_F(DoctorProgram, SurvivesADisplayPlatformThatEndsTheProcess) {
  EXPECT_TRUE(
      finds(report("QT_QPA_PLATFORM=bogus", "--check display"), Severity::failure, "bogus"));
  EXPECT_EQ(status, 2);
  EXPECT_TRUE(finds(report("QT_QPA_PLATFORM=xcb", "--check display"), Severity::failure,
                    "could not connect to display|xcb"));
  const auto offscreen = report("QT_QPA_PLATFORM=offscreen", "--check display");
  EXPECT_TRUE(finds(offscreen, Severity::warning, "platform offscreen"));
  EXPECT_TRUE(finds(offscreen, Severity::ok, "\\d+ x \\d+ points, scale 1$"));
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
  EXPECT_NE(textOf(media).find("gstreamer1.0-plugins-bad"), std::string::npos);

  EXPECT_TRUE(finds(report("QT_IM_MODULE=nonesuch", "--check input"), Severity::warning,
                    "\"nonesuch\", which is not installed"));
  EXPECT_TRUE(finds(report("QT_IM_MODULE=compose", "--check input"), Severity::ok, "compose"));
  EXPECT_LE(worst(report("", "--check input")), Severity::note);
}

TEST_F(DoctorProgram, AnswersWrongCallsWithoutLooking) {
  for (const auto* call :
       {"--chek display", "--check", "--check nothing", "--program a/b", "--backend ''"}) {
    EXPECT_EQ(run("", call), "") << call;
    EXPECT_EQ(status, 64) << call;
  }
  EXPECT_NE(run("", "--help").find("exit status"), std::string::npos);
  EXPECT_EQ(status, 0);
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
}

TEST(Apart, TakesACheckThatHangsOrSaysNothingForAFailure) {
  const Check check{"display", checkDisplay, true};
  Machine machine;
  machine.patience = std::chrono::milliseconds(200);
  machine.program = "/bin/true";
  EXPECT_TRUE(finds(runApart(check, machine), Severity::failure, "without a word"));
  const test::TemporaryDirectory directory;
  machine.program = directory.path() / "hangs";
  std::ofstream(machine.program) << "#!/bin/sh\nexec tail -f /dev/null\n";
  fs::permissions(machine.program, fs::perms(0700));
  EXPECT_TRUE(finds(runApart(check, machine), Severity::failure, "hangs"));
}

}  // namespace
}  // namespace kestrova::doctor
