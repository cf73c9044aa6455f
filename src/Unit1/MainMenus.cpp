// The main window's named actions, its menu bar and its context menus.
#include "Unit1/MainMenus.h"

#include "Unit1/ActionRegistry.h"
#include "Unit1/Icons.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

// Every action is registered under a name that buildMainMenus looks up, so this must run first.
// For example, buildMainMenus calls isEnabled on the action found as actDel.
void createMainActions(ActionRegistry &r)
{
    // later is false, so each add that passes it gives that argument the same value as the literal
    // false passed for actListColor.
    const bool later = false;
    // File.
    r.add("actPlay", "「」をプレイ(&P)", QKeySequence(Qt::Key_F9), later)->setShortcuts({QKeySequence(Qt::Key_F9), QKeySequence(Qt::Key_F5)});
    r.add("actFRec", "inpファイルを記録(&R)...", {}, later);
    r.add("actFReplay", "inpファイルを再生(&L)...", QKeySequence(Qt::CTRL | Qt::Key_O), later);
    r.add("actOpenTesters", "&Testersで検索...", QKeySequence(Qt::Key_F7), later);
    r.add("actFArcadeDB", "&ArcadeDBで検索...", QKeySequence(Qt::Key_F8), later);
    r.add("actFRSplit", "スプリットセットで検索(&S)", QKeySequence(Qt::CTRL | Qt::Key_R), later);
    r.add("actFRMarge", "マージセットで検索(&M)", {}, later);
    r.add("actFSearchSample", "サンプルを検索(&P)", {}, later);
    r.add("actFCleanupSnaps", "スクリーンショットクリーナー", {}, later);
    r.add("actFWSaveMame32j", "mame32j.lstを保存...", QKeySequence(Qt::CTRL | Qt::Key_S), later);
    r.add("Action1", "最小化", QKeySequence(Qt::CTRL | Qt::Key_W));
    r.add("actExit", "終了(&X)", QKeySequence(Qt::CTRL | Qt::Key_Q));
    // View.
    r.add("actVHideGambling", "ギャンブルゲームを隠す(&G)")->setCheckable(true);
    r.add("actVHideMechanical", "メカニカルゲームを隠す(&H)")->setCheckable(true);
    r.add("actVHideMESS", "&MESSドライバを隠す")->setCheckable(true);
    r.add("actListFont", "ゲームリストのフォント(&L)...");
    r.add("actListColor", "ゲームリストの背景色(&C)...", {}, false);
    r.add("actHistoryFont", "ヒストリーのフォント(&H)...", {}, later);
    r.add("actEng", "表記言語の切替(&E)", QKeySequence(Qt::Key_F12))->setIcon(Icons::main(1));
    r.add("actKeepAspect", "アスペクト比を保持(&A)", {}, later)->setCheckable(true);
    // A QActionGroup is exclusive by default, so checking one filter unchecks the other three. The
    // group is parented to the registry's owner. No filter starts checked.
    auto *filters = new QActionGroup(r.owner());
    for (const auto &[name, caption] : {std::pair{"actVFNearest", "なし"}, {"actVFLinear", "バイリニア"},
                                        {"actVFCubic", "バイキュービック"}, {"actVFLanczos", "ランチョス"}}) {
        // Each filter is made checkable before it joins the group, since the group's exclusivity
        // only acts on checkable actions.
        QAction *a = r.add(name, caption, {}, later);
        a->setCheckable(true);
        filters->addAction(a);
    }
    r.add("actShotSizeNormal", "普通 (&320×240)", {}, later);
    r.add("actShotSizeVertical", "縦 (&240×320)", {}, later);
    r.add("actShotSizeLarge", "大 (&400×300)", {}, later);
    r.add("actDelScreenShot", "削除(&D)", {}, later);
    r.add("actVTakeOut", "フォルダから出す(&T)", {}, later);
    r.add("actVSearchBar", "検索パネルを表示", QKeySequence(Qt::CTRL | Qt::Key_H))->setIcon(Icons::main(33));
    r.add("actVEditor", "編集パネルを表示", QKeySequence(Qt::CTRL | Qt::Key_E));
    r.add("actVInfoPane", "情報パネルを隠す", QKeySequence(Qt::CTRL | Qt::Key_I));
    r.add("actVCommand", "コマンドビューアを開く", QKeySequence(Qt::Key_F6), later)->setIcon(Icons::main(49));
    r.add("actVSoftwarelist", "ソフトウェアリストを開く", QKeySequence(Qt::Key_F3), later);
    r.add("actTreeList", "ツリーリスト表示")->setCheckable(true);
    // Options.
    r.add("actOSelMAME", "&MAME実行ファイル設定...", {}, later)->setIcon(Icons::main(4));
    r.add("actORomDir", "ディレクトリ設定...", {}, later);
    r.add("actOUpdateRes", "ゲームリストを更新(&U)...");
    r.add("actFHttp", "クラウド更新確認...", QKeySequence(Qt::CTRL | Qt::Key_U))->setIcon(Icons::main(3));
    r.add("actJoySelect", "使用する", {}, later)->setCheckable(true);
    r.add("actOJoyPOV", "ハットスイッチ（&POV）有効", {}, later)->setCheckable(true);
    r.add("actOUseAltExe", "終了時コマンドプロンプトを残す", {}, later)->setCheckable(true);
    r.add("actOAbout", "このソフトについて...", {}, later);
    // Favourites.
    r.add("actFavoriteAdd", "お気に入りに追加", QKeySequence(Qt::CTRL | Qt::Key_D), later);
    r.add("actFavOpen", "お気に入りの編集...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B), later);
    // Lists, search and keys.
    r.add("actRCPlayEx", "他のプロファイルで起動", {}, later);
    r.add("actRRefine", "ソースで絞り込む(&S)");
    r.add("actROpenSrc", "GitHubを開く(&O)", QKeySequence(Qt::Key_F4), later);
    r.add("actDel", "設定ファイル削除", {}, later);
    r.add("actDelCfg", ".cfgファイル(&1)", {}, later);
    r.add("actDelNv", ".nvファイル(&2)", {}, later);
    r.add("actDelAutosave", "autosaveファイル(&3)", {}, later);
    // Ctrl+R also names the split-set scan; the scan keeps it.
    r.add("actDelAllCfg", "すべて(&A)", QKeySequence(Qt::Key_Delete), later);
    r.add("actSearch", "検索");
    // The five search modes form a second exclusive group. The search context menu lists these
    // same actions, so a choice made there shows wherever they appear.
    auto *modes = new QActionGroup(r.owner());
    for (const auto &[name, caption] : {std::pair{"actSAll", "すべて(&A)"}, {"actSDesc", "ゲーム名(&G)"},
                                        {"actSZip", "&ZIP名"}, {"actSSource", "ドライバ(&D)"},
                                        {"actSMaker", "メーカー(&M)"}}) {
        QAction *a = r.add(name, caption);
        a->setCheckable(true);
        modes->addAction(a);
    }
    // actSAll starts as the checked mode. The lookup has to follow the loop that creates it.
    r("actSAll")->setChecked(true);
    r.add("actSKana", "読みでも検索")->setCheckable(true);
    r.add("actSFocus", "検索ボックスへ", QKeySequence(Qt::CTRL | Qt::Key_F));
    r.add("actSReset", "絞り込みを解除", QKeySequence(Qt::Key_Escape));
    // A disabled action does not fire, so Ctrl+C does nothing through this action until something
    // enables it.
    r.add("actCopyZipName", "ZIP名をコピー", QKeySequence(Qt::CTRL | Qt::Key_C))->setEnabled(false);
    r.add("Action4", "actKana", QKeySequence(Qt::Key_F1), later);
    r.add("actHistory", "ゲーム情報をコピー", QKeySequence(Qt::SHIFT | Qt::Key_F1));
    r.add("actHistory2", "ファミリーのZIP名をコピー", QKeySequence(Qt::SHIFT | Qt::Key_F2));
    r.add("Action2", "英語リストを出力...", QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_S), later);
    r.add("actFSaveMame32j", "&Shift_JISで出力...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), later);
}

// Fills bar in place and builds the context menus as children of owner, all from actions already
// in r. Several menus share one QAction, so triggering, enabling or checking it shows in every
// place it appears.
MainMenus buildMainMenus(ActionRegistry &r, QMenuBar *bar, QWidget *owner)
{
    // out collects only the context menus, their two profile submenus and the favourites and
    // recent menus; the bar keeps its own menus.
    MainMenus out;
    bar->setObjectName(QStringLiteral("ActionMainMenuBar1"));
    QMenu *file = bar->addMenu(QStringLiteral("ファイル(&F)"));
    r.menuItem(file, "actPlay");
    // The recent-games submenu is left empty here and returned through out.recent so its entries
    // can be added later.
    out.recent = file->addMenu(QStringLiteral("最近遊んだゲーム"));
    out.recent->menuAction()->setObjectName(QStringLiteral("mnuRecentGames"));
    file->addSeparator();
    r.menuItem(file, "actFRec");
    r.menuItem(file, "actFReplay");
    file->addSeparator();
    // The file menu passes its own caption for these two actions with Caption::Follow; the context
    // menus below add the same actions without a caption argument.
    r.menuItem(file, "actOpenTesters", "「」をTestersで検索する(&T)", ActionRegistry::Caption::Follow);
    r.menuItem(file, "actFArcadeDB", "「」をArcadeDBで検索する(&A)", ActionRegistry::Caption::Follow);
    file->addSeparator();
    // Both rescan actions sit in a submenu. One QAction can appear in several menus, and each
    // entry triggers the same action.
    QMenu *rescan = file->addMenu(QStringLiteral("ROMを再検索(&O)"));
    r.menuItem(rescan, "actFRSplit");
    r.menuItem(rescan, "actFRMarge");
    r.menuItem(file, "actFCleanupSnaps", "スクリーンショットクリーナー...(&Y)");
    file->addSeparator();
    r.menuItem(file, "actFWSaveMame32j", "mame32j.lstを保存(&M)...");
    file->addSeparator();
    r.menuItem(file, "Action1", "最小化(&X)");
    r.menuItem(file, "actExit", "終了(&W)");

    QMenu *view = bar->addMenu(QStringLiteral("表示(&V)"));
    r.menuItem(view, "actVHideGambling");
    r.menuItem(view, "actVHideMechanical");
    r.menuItem(view, "actVHideMESS");
    view->addSeparator();
    r.menuItem(view, "actListFont");
    r.menuItem(view, "actHistoryFont", "ヒストリーのフォント(&Y)...");
    view->addSeparator();
    r.menuItem(view, "actEng");
    view->addSeparator();
    QMenu *shot = view->addMenu(QStringLiteral("スクリーンショット(&Z)"));
    r.menuItem(shot, "actKeepAspect");
    // The filter submenu lists the grouped filter actions, so its check marks follow the exclusive
    // group, as the screenshot context menu's do.
    QMenu *filter = shot->addMenu(QStringLiteral("フィルタ(&Z)"));
    r.menuItem(filter, "actVFNearest", "なし(&W)");
    r.menuItem(filter, "actVFLinear", "バイリニア(&X)");
    r.menuItem(filter, "actVFCubic", "バイキュービック(&Y)");
    r.menuItem(filter, "actVFLanczos", "ランチョス(&Z)");
    QMenu *size = shot->addMenu(QStringLiteral("表示サイズ(&Y)"));
    r.menuItem(size, "actShotSizeNormal");
    r.menuItem(size, "actShotSizeVertical");
    r.menuItem(size, "actShotSizeLarge");
    shot->addSeparator();
    r.menuItem(shot, "actDelScreenShot");
    view->addSeparator();
    // These three panel toggles are also added to the game-list context menu, without a caption
    // argument there.
    r.menuItem(view, "actVSearchBar", "検索パネルを表示(&U)", ActionRegistry::Caption::Follow);
    r.menuItem(view, "actVEditor", "編集パネルを表示(&T)", ActionRegistry::Caption::Follow);
    r.menuItem(view, "actVInfoPane", "情報パネルを表示(&X)", ActionRegistry::Caption::Follow);
    view->addSeparator();
    r.menuItem(view, "actVCommand");
    r.menuItem(view, "actVSoftwarelist", "ソフトウェアリストを表示(&W)", ActionRegistry::Caption::Follow);
    r.menuItem(view, "actTreeList", "ツリーリスト表示(&V)");

    QMenu *options = bar->addMenu(QStringLiteral("設定(&S)"));
    r.menuItem(options, "actOSelMAME");
    r.menuItem(options, "actORomDir", "ディレクトリ設定(&Z)...");
    options->addSeparator();
    r.menuItem(options, "actOUpdateRes", "ゲームリスト更新(&U)...");
    r.menuItem(options, "actFHttp", "クラウドファイル更新(&V)...");
    options->addSeparator();
    QMenu *joy = options->addMenu(QStringLiteral("ジョイスティックで選択(&W)"));
    r.menuItem(joy, "actJoySelect", "使用する(&Z)");
    r.menuItem(joy, "actOJoyPOV");
    r.menuItem(options, "actOUseAltExe", "終了時コマンドプロンプトを残す(&X)");
    options->addSeparator();
    r.menuItem(options, "actOAbout", "このソフトについて(&Y)...");

    QMenu *favorites = bar->addMenu(QStringLiteral("お気に入り(&A)"));
    r.menuItem(favorites, "actFavoriteAdd", "お気に入りに追加(&Y)");
    r.menuItem(favorites, "actFavOpen", "お気に入りの編集(&Z)...");
    favorites->addSeparator();
    // Entries are meant to follow the separator, so the menu is returned for whoever adds them.
    out.favorites = favorites;


    // Context menus.
    auto deleteMenu = [&r](QMenu *parent) {
        // Each call makes a fresh submenu, so each list menu gets its own, and all of them follow
        // the single actDel action.
        QMenu *del = parent->addMenu(QStringLiteral("設定ファイル削除"));
        del->menuAction()->setObjectName(QStringLiteral("actDel_menu"));
        QAction *holder = r("actDel");
        // actDel is not added to any menu in this function; it only carries the enabled state that
        // sync copies onto the submenu.
        auto sync = [del, holder] { del->setEnabled(holder->isEnabled()); };
        sync();
        // QAction::changed fires on any change to the action, its enabled state included. With del
        // as the context, the connection ends when the submenu is destroyed; the first sync sets
        // the state before any change arrives.
        QObject::connect(holder, &QAction::changed, del, sync);
        r.menuItem(del, "actDelCfg");
        r.menuItem(del, "actDelNv", "nvramフォルダ(&2)");
        r.menuItem(del, "actDelAutosave");
        del->addSeparator();
        r.menuItem(del, "actDelAllCfg");
    };
    // Same pattern as the delete submenu, but this submenu is returned empty, so its entries come
    // from whoever holds otherProfiles1 and otherProfiles4.
    auto profilesMenu = [&r](QMenu *parent) {
        QMenu *sub = parent->addMenu(QStringLiteral("他のプロファイルで起動"));
        sub->menuAction()->setObjectName(QStringLiteral("actRCPlayEx_menu"));
        QAction *holder = r("actRCPlayEx");
        auto sync = [sub, holder] { sub->setEnabled(holder->isEnabled()); };
        sync();
        QObject::connect(holder, &QAction::changed, sub, sync);
        return sub;
    };
    // The two list menus begin alike; the game list's adds ArcadeDB and the panel toggles.
    auto listMenu = [&](const char *name, bool gameList, QMenu *&profiles) {
        auto *m = new QMenu(owner);
        m->setObjectName(QString::fromLatin1(name));
        r.menuItem(m, "actPlay");
        m->addSeparator();
        profiles = profilesMenu(m);
        r.menuItem(m, "actFRec");
        m->addSeparator();
        r.menuItem(m, "actRRefine");
        r.menuItem(m, "actROpenSrc");
        r.menuItem(m, "actOpenTesters");
        // Only the game list's menu offers ArcadeDB.
        if (gameList)
            r.menuItem(m, "actFArcadeDB");
        m->addSeparator();
        deleteMenu(m);
        m->addSeparator();
        r.menuItem(m, "actFavoriteAdd");
        // Only the game list's menu gets the panel toggles, after their own separator.
        if (gameList) {
            m->addSeparator();
            r.menuItem(m, "actVSearchBar");
            r.menuItem(m, "actVEditor");
            r.menuItem(m, "actVSoftwarelist");
        }
        return m;
    };
    // PopupActionBar1 is the game list's menu; PopupActionBar4, the family list's, gets neither
    // ArcadeDB nor the panel toggles.
    out.PopupActionBar1 = listMenu("PopupActionBar1", true, out.otherProfiles1);
    out.PopupActionBar4 = listMenu("PopupActionBar4", false, out.otherProfiles4);

    // Parented to owner. It repeats the view menu's screenshot submenu, but the submenu titles and
    // filter entries carry no mnemonics of their own.
    out.PopupActionBar2 = new QMenu(owner);
    out.PopupActionBar2->setObjectName(QStringLiteral("PopupActionBar2"));
    r.menuItem(out.PopupActionBar2, "actKeepAspect");
    QMenu *filter2 = out.PopupActionBar2->addMenu(QStringLiteral("フィルタ"));
    for (const char *name : {"actVFNearest", "actVFLinear", "actVFCubic", "actVFLanczos"})
        r.menuItem(filter2, name);
    QMenu *size2 = out.PopupActionBar2->addMenu(QStringLiteral("表示サイズ"));
    for (const char *name : {"actShotSizeNormal", "actShotSizeVertical", "actShotSizeLarge"})
        r.menuItem(size2, name);
    out.PopupActionBar2->addSeparator();
    r.menuItem(out.PopupActionBar2, "actDelScreenShot");
    out.PopupActionBar2->addSeparator();
    r.menuItem(out.PopupActionBar2, "actVTakeOut");

    out.PopupActionBar3 = new QMenu(owner);
    out.PopupActionBar3->setObjectName(QStringLiteral("PopupActionBar3"));
    // Here actSMaker comes before actSSource, the reverse of the order they were created in;
    // actSKana follows after a separator.
    for (const char *name : {"actSAll", "actSDesc", "actSZip", "actSMaker", "actSSource"})
        r.menuItem(out.PopupActionBar3, name);
    out.PopupActionBar3->addSeparator();
    r.menuItem(out.PopupActionBar3, "actSKana");
    return out;
}
