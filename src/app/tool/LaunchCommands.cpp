// launch and profiles: MAME started as the window starts it, and the profiles it can use.
#include "app/tool/Tool.h"

#include "Common/Catalogue.h"
#include "Common/CurrentProfile.h"
#include "Common/Launcher.h"
#include "Common/PlayRecorder.h"
#include "Common/Settings.h"

#include <QFileInfo>

namespace Tool {

QList<QCommandLineOption> launchOptions()
{
    return {
        valued("profile", "TITLE", "use the profile titled TITLE (its options always passed)"),
        valued("soft", "NAME", "play the software item NAME on ZIP"),
        valued("record", "FILE", "record the input into FILE"),
        valued("playback", "FILE", "replay the input file FILE (the machine comes from its header)"),
        flag("keep-console", "run MAME in a terminal that stays open afterwards"),
        flag("dry-run", "print program, dir and arguments instead of starting MAME"),
    };
}

// Prints one tab-separated line per profile: a "*" on the current one, then its index, title,
// program, work folder, options, and 1 or 0 for whether the options are enabled.
int runProfiles(const Call &call)
{
    if (!call.args.isEmpty())
        return call.usageError(QStringLiteral("unexpected argument: ") + call.args.first());
    Settings settings;
    if (!loadSettings(call.dir, settings))
        return Failed;
    // profileNo is read only after CurrentProfile::settle has run, so the "*" marks the profile
    // that settle leaves current.
    CurrentProfile::settle(settings);
    QString out;
    for (size_t i = 0; i < settings.profiles.size(); ++i) {
        const TMameExe &p = settings.profiles[i];
        out += (static_cast<int>(i) == settings.profileNo ? QStringLiteral("*") : QString()) + QString::number(i)
            + u'\t' + p.Title + u'\t' + p.ExePath + u'\t' + p.WorkDir + u'\t' + p.Option + u'\t'
            + (p.OptEnbld ? u'1' : u'0') + u'\n';
    }
    writeOut(out);
    return Ok;
}

int runLaunch(const Call &call)
{
    // An option that is not set yields an empty string, and each check below tests for that.
    const QString record = call.value("record"), playback = call.value("playback"), soft = call.value("soft");
    const QString profile = call.value("profile");
    // With --playback the machine comes from the recording's header.
    if (call.args.size() > 1)
        return call.usageError(QStringLiteral("one ZIP only"));
    // The ZIP may be left out only when --playback is given.
    if (call.args.isEmpty() && playback.isEmpty())
        return call.usageError(QStringLiteral("no ZIP"));
    if (!record.isEmpty() && !playback.isEmpty())
        return call.usageError(QStringLiteral("--record or --playback, not both"));
    const QString zip = call.args.value(0);
    Settings settings;
    if (!loadSettings(call.dir, settings))
        return Failed;
    CurrentProfile::settle(settings);
    // --keep-console can only turn this setting on; it never clears a stored true.
    settings.userAltExe = settings.userAltExe || call.isSet("keep-console");
    int named = -1;
    if (!profile.isEmpty()) {
        // The title must match exactly. The loop stops at the first profile with that title.
        for (size_t i = 0; i < settings.profiles.size() && named < 0; ++i) {
            if (settings.profiles[i].Title == profile)
                named = static_cast<int>(i);
        }
        if (named < 0) {
            writeErr(QStringLiteral("プロファイル「%1」がありません。").arg(profile));
            return Failed;
        }
    }
    const bool plainPlay = soft.isEmpty() && record.isEmpty() && playback.isEmpty();
    // A named profile replaces profileNo only for soft, record and playback runs. A plain play
    // passes named to otherProfilePlan and leaves profileNo as it is.
    if (named >= 0 && !plainPlay)
        settings.profileNo = named;
    // Without --profile there must be a current profile to launch with.
    if (named < 0 && !Launcher::currentProfile(settings)) {
        writeErr(QStringLiteral("プロファイルがありません。"));
        return Failed;
    }
    Launcher::Plan plan;
    PlayRun run{zip, soft, QString()};
    // When several options are set, the plan is chosen in this order: playback, record, soft, a
    // named profile, then plain play.
    if (!playback.isEmpty()) {
        // A recording plays only a machine of the catalogue.
        Catalogue machines = previousCatalogue(call.dir);
        machines.BuildZipIndex();
        const QString file = QFileInfo(playback).absoluteFilePath();
        plan = Launcher::playbackPlan(settings, machines, file, call.dir);
        // The machine name from the recording's header is looked up in the catalogue. If it is not
        // found, the run is kept with an empty machine.
        const int id = machines.FindZip(Launcher::ReadInpGameName(file));
        run.machine = id >= 0 ? machines[id].ZipName : QString();
        const int p = Launcher::playbackProfile(settings, file);
        if (p >= 0)
            run.profile = settings.profiles[size_t(p)].Title;
    } else if (!record.isEmpty())
        plan = Launcher::recordPlan(settings, zip, QFileInfo(record).absoluteFilePath(), call.dir);
    else if (!soft.isEmpty())
        plan = Launcher::softPlan(settings, zip, soft, call.dir);
    else if (named >= 0)
        plan = Launcher::otherProfilePlan(settings, named, zip, call.dir);
    else
        plan = Launcher::playPlan(settings, zip, call.dir);
    // Nothing means no MAME program was found. Fail carries its own message, printed below.
    if (plan.kind == Launcher::Plan::Nothing) {
        writeErr(QStringLiteral("MAME実行ファイルが見つかりません。"));
        return Failed;
    }
    if (plan.kind == Launcher::Plan::Fail) {
        writeErr(plan.message);
        return Failed;
    }
    const Launcher::Process &p = plan.process;
    // A dry run returns here, before the recorder, so it starts nothing and records nothing.
    if (call.isSet("dry-run")) {
        QString out = QStringLiteral("program: ") + p.program + QStringLiteral("\ndir: ") + p.workDir + u'\n';
        for (const QString &a : p.arguments)
            out += QStringLiteral("arg: ") + a + u'\n';
        writeOut(out);
        return Ok;
    }
    // For playback the profile title was already taken from the recording. Otherwise it comes from
    // the named profile or the current one, and is empty if there is neither.
    if (playback.isEmpty()) {
        const TMameExe *used = named >= 0 ? &settings.profiles[size_t(named)] : Launcher::currentProfile(settings);
        run.profile = used ? used->Title : QString();
    }
    // The tool ends at once, so nothing sees MAME's end: the run's length stays unknown.
    PlayRecorder recorder(call.dir);
    QObject::connect(&recorder, &PlayRecorder::failed, [](const QString &m) { writeErr(m); });
    // A non-empty result is the error text, and the command returns Failed.
    const QString error = recorder.start(p, run, false);
    if (!error.isEmpty()) {
        writeErr(error);
        return Failed;
    }
    return Ok;
}

} // namespace Tool
