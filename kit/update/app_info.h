#pragma once

#include <QString>

// Where the running program was installed from; it decides who brings its updates.
enum class KelmarInstallSource { unknown, server, googlePlay, appStore, testFlight, appTester };

// The running program's identity as fixed in the build: version, build number and install source.
struct KelmarAppInfo {
    QString version;
    // A build below 1 turns the self-update off.
    int build = 0;
    KelmarInstallSource source = KelmarInstallSource::unknown;
    // Used only by store sources; empty here.
    QString bundleId;

    // This program's identity.
    static KelmarAppInfo load();

    bool operator==(const KelmarAppInfo &) const = default;
};
