// The main window's named actions, its menu bar and its context menus.
#include "Unit1/Form1.h"

#include "Unit1/Icons.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

// Creates a named action owned by the window and adds it to the window so its shortcut works. It
// then registers the action under its object name for action(name).
QAction *TForm1::addAction(const char *name, const char *caption, const QKeySequence &key, bool built)
{
    auto *a = new QAction(QString::fromUtf8(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) {
        a->setShortcut(key);
        // Window scope fires the key whenever this window is active, whichever child has focus.
        a->setShortcutContext(Qt::WindowShortcut);
    }
    // A command whose part of the program is not built yet stays visible but disabled.
    a->setEnabled(built);
    // The built flag is also kept as a property, so it stays readable after later setEnabled calls
    // change the enabled state.
    a->setProperty("built", built);
    QWidget::addAction(a);
    m_actions.insert(a->objectName(), a);
    return a;
}

// A menu line for an action; a caption of its own (the menus may word a
// command differently) makes a line that mirrors the action.
QAction *TForm1::menuItem(QMenu *menu, const char *name, const char *caption)
{
    // The name must be one registered by createActions; in debug builds, Q_ASSERT stops on an
    // unknown name.
    QAction *a = action(QString::fromLatin1(name));
    Q_ASSERT(a);
    // With no caption, the menu shows the action itself, sharing its text, state and shortcut.
    if (!caption) {
        menu->addAction(a);
        return a;
    }
    // The mirror line belongs to the menu and is deleted with it.
    auto *line = new QAction(QString::fromUtf8(caption), menu);
    line->setObjectName(a->objectName() + QStringLiteral("_menu"));
    auto sync = [a, line] {
        line->setEnabled(a->isEnabled());
        line->setCheckable(a->isCheckable());
        line->setChecked(a->isChecked());
        line->setIcon(a->icon());
        line->setShortcut(a->shortcut());
        // A second action with the same key in window scope would make the key ambiguous. So the
        // mirror shows the shortcut, but its own scope is limited to the menu widget, leaving the
        // key to the original.
        line->setShortcutContext(Qt::WidgetShortcut);
    };
    sync();
    // sync runs again on every change of the original. With line as the context, the connection
    // ends when the line is destroyed.
    connect(a, &QAction::changed, line, sync);
    // Choosing a checkable line first flips the line, then triggering the original flips the
    // original too, and the changed signal copies its state back. For example, unchecked becomes
    // checked in both.
    connect(line, &QAction::triggered, a, [a] { a->trigger(); });
    menu->addAction(line);
    return line;
}

// Every action passed later is created disabled, since later is false. The menus and buttons built
// afterwards find these actions by name.
void TForm1::createActions()
{
    const bool later = false;
    // File.
    addAction("actPlay", "「」をプレイ(&P)", QKeySequence(Qt::Key_F9), later)->setShortcuts({QKeySequence(Qt::Key_F9), QKeySequence(Qt::Key_F5)});
    addAction("actFRec", "inpファイルを記録(&R)...", {}, later);
    addAction("actFReplay", "inpファイルを再生(&L)...", QKeySequence(Qt::CTRL | Qt::Key_O), later);
    addAction("actOpenTesters", "&Testersで検索...", QKeySequence(Qt::Key_F7), later);
    addAction("actFArcadeDB", "&ArcadeDBで検索...", QKeySequence(Qt::Key_F8), later);
    addAction("actFRSplit", "スプリットセットで検索(&S)", QKeySequence(Qt::CTRL | Qt::Key_R), later);
    addAction("actFRMarge", "マージセットで検索(&M)", {}, later);
    addAction("actFCleanupSnaps", "スクリーンショットクリーナー", {}, later);
    addAction("actFWSaveMame32j", "mame32j.lstを保存...", QKeySequence(Qt::CTRL | Qt::Key_S), later);
    addAction("Action1", "最小化", QKeySequence(Qt::CTRL | Qt::Key_W));
    addAction("actExit", "終了(&X)", QKeySequence(Qt::CTRL | Qt::Key_Q));
    // View.
    addAction("actVHideGambling", "ギャンブルゲームを隠す(&G)")->setCheckable(true);
    addAction("actVHideMechanical", "メカニカルゲームを隠す(&H)")->setCheckable(true);
    addAction("actVHideMESS", "&MESSドライバを隠す")->setCheckable(true);
    addAction("actListFont", "ゲームリストのフォント(&L)...");
    addAction("actListColor", "ゲームリストの背景色(&C)...", {}, false);
    addAction("actHistoryFont", "ヒストリーのフォント(&H)...", {}, later);
    addAction("actEng", "表記言語の切替(&E)", QKeySequence(Qt::Key_F12))->setIcon(Icons::main(1));
    addAction("actKeepAspect", "アスペクト比を保持(&A)", {}, later)->setCheckable(true);
    // An action group is exclusive by default, so checking one filter unchecks the others.
    auto *filters = new QActionGroup(this);
    for (const auto &[name, caption] : {std::pair{"actVFNearest", "なし"}, {"actVFLinear", "バイリニア"},
                                        {"actVFCubic", "バイキュービック"}, {"actVFLanczos", "ランチョス"}}) {
        QAction *a = addAction(name, caption, {}, later);
        a->setCheckable(true);
        filters->addAction(a);
    }
    addAction("actShotSizeNormal", "普通 (&320×240)", {}, later);
    addAction("actShotSizeVertical", "縦 (&240×320)", {}, later);
    addAction("actShotSizeLarge", "大 (&400×300)", {}, later);
    addAction("actDelScreenShot", "削除(&D)", {}, later);
    addAction("actVTakeOut", "フォルダから出す(&T)", {}, later);
    // setSearchBarVisible later replaces this icon to match the search bar's visibility.
    addAction("actVSearchBar", "検索パネルを表示", QKeySequence(Qt::CTRL | Qt::Key_H))->setIcon(Icons::main(33));
    addAction("actVEditor", "編集パネルを表示", QKeySequence(Qt::CTRL | Qt::Key_E));
    addAction("actVInfoPane", "情報パネルを隠す", QKeySequence(Qt::CTRL | Qt::Key_I));
    addAction("actVCommand", "コマンドビューアを開く", QKeySequence(Qt::Key_F6), later);
    addAction("actVSoftwarelist", "ソフトウェアリストを開く", QKeySequence(Qt::Key_F3), later);
    addAction("actTreeList", "ツリーリスト表示")->setCheckable(true);
    // Options.
    addAction("actOSelMAME", "&MAME実行ファイル設定...", {}, later)->setIcon(Icons::main(4));
    addAction("actORomDir", "ディレクトリ設定...", {}, later);
    addAction("actOUpdateRes", "ゲームリストを更新(&U)...");
    addAction("actFHttp", "クラウド更新確認", QKeySequence(Qt::CTRL | Qt::Key_U), later)->setIcon(Icons::main(3));
    addAction("actJoySelect", "使用する", {}, later)->setCheckable(true);
    addAction("actOJoyPOV", "ハットスイッチ（&POV）有効", {}, later)->setCheckable(true);
    addAction("actOUseAltExe", "終了時コマンドプロンプトを残す", {}, later)->setCheckable(true);
    addAction("actOAbout", "このソフトについて...", {}, later);
    // Favourites.
    addAction("actFavoriteAdd", "お気に入りに追加", QKeySequence(Qt::CTRL | Qt::Key_D), later);
    addAction("actFavOpen", "お気に入りの編集...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B), later);
    // Lists, search and keys.
    addAction("actRCPlayEx", "他のプロファイルで起動", {}, later);
    addAction("actRRefine", "ソースで絞り込む(&S)");
    addAction("actROpenSrc", "GitHubを開く(&O)", QKeySequence(Qt::Key_F4), later);
    addAction("actDel", "設定ファイル削除", {}, later);
    addAction("actDelCfg", ".cfgファイル(&1)", {}, later);
    addAction("actDelNv", ".nvファイル(&2)", {}, later);
    addAction("actDelAutosave", "autosaveファイル(&3)", {}, later);
    // Ctrl+R also names the split-set scan; the scan keeps it.
    addAction("actDelAllCfg", "すべて(&A)", QKeySequence(Qt::Key_Delete), later);
    addAction("actSearch", "検索");
    // The search modes form a second exclusive group, with the all-fields mode checked from the
    // start.
    auto *modes = new QActionGroup(this);
    for (const auto &[name, caption] : {std::pair{"actSAll", "すべて(&A)"}, {"actSDesc", "ゲーム名(&G)"},
                                        {"actSZip", "&ZIP名"}, {"actSSource", "ドライバ(&D)"},
                                        {"actSMaker", "メーカー(&M)"}}) {
        QAction *a = addAction(name, caption);
        a->setCheckable(true);
        modes->addAction(a);
    }
    action("actSAll")->setChecked(true);
    addAction("actSFocus", "検索ボックスへ", QKeySequence(Qt::CTRL | Qt::Key_F));
    addAction("actSReset", "絞り込みを解除", QKeySequence(Qt::Key_Escape));
    // The copy action starts disabled, whatever it is built with.
    addAction("actCopyZipName", "ZIP名をコピー", QKeySequence(Qt::CTRL | Qt::Key_C))->setEnabled(false);
    addAction("Action4", "actKana", QKeySequence(Qt::Key_F1), later);
    addAction("actHistory", "ゲーム情報をコピー", QKeySequence(Qt::SHIFT | Qt::Key_F1));
    addAction("actHistory2", "ファミリーのZIP名をコピー", QKeySequence(Qt::SHIFT | Qt::Key_F2));
    addAction("Action2", "英語リストを出力...", QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_S), later);
    addAction("actFSaveMame32j", "&Shift_JISで出力...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), later);
}

// Needs the menu bar from buildLayout and the actions from createActions. Lines with no caption
// show the action itself; lines with a caption are mirrors named after the action plus _menu.
void TForm1::createMenus()
{
    m_menuBar->setObjectName(QStringLiteral("ActionMainMenuBar1"));
    QMenu *file = m_menuBar->addMenu(QStringLiteral("ファイル(&F)"));
    menuItem(file, "actPlay");
    file->addSeparator();
    menuItem(file, "actFRec");
    menuItem(file, "actFReplay");
    file->addSeparator();
    menuItem(file, "actOpenTesters", "「」をTestersで検索する(&T)");
    menuItem(file, "actFArcadeDB", "「」をArcadeDBで検索する(&A)");
    file->addSeparator();
    QMenu *rescan = file->addMenu(QStringLiteral("ROMを再検索(&O)"));
    menuItem(rescan, "actFRSplit");
    menuItem(rescan, "actFRMarge");
    menuItem(file, "actFCleanupSnaps", "スクリーンショットクリーナー...(&Y)");
    file->addSeparator();
    menuItem(file, "actFWSaveMame32j", "mame32j.lstを保存(&M)...");
    file->addSeparator();
    menuItem(file, "Action1", "最小化(&X)");
    menuItem(file, "actExit", "終了(&W)");

    QMenu *view = m_menuBar->addMenu(QStringLiteral("表示(&V)"));
    menuItem(view, "actVHideGambling");
    menuItem(view, "actVHideMechanical");
    menuItem(view, "actVHideMESS");
    view->addSeparator();
    menuItem(view, "actListFont");
    menuItem(view, "actHistoryFont", "ヒストリーのフォント(&Y)...");
    view->addSeparator();
    menuItem(view, "actEng");
    view->addSeparator();
    QMenu *shot = view->addMenu(QStringLiteral("スクリーンショット(&Z)"));
    menuItem(shot, "actKeepAspect");
    QMenu *filter = shot->addMenu(QStringLiteral("フィルタ(&Z)"));
    menuItem(filter, "actVFNearest", "なし(&W)");
    menuItem(filter, "actVFLinear", "バイリニア(&X)");
    menuItem(filter, "actVFCubic", "バイキュービック(&Y)");
    menuItem(filter, "actVFLanczos", "ランチョス(&Z)");
    QMenu *size = shot->addMenu(QStringLiteral("表示サイズ(&Y)"));
    menuItem(size, "actShotSizeNormal");
    menuItem(size, "actShotSizeVertical");
    menuItem(size, "actShotSizeLarge");
    shot->addSeparator();
    menuItem(shot, "actDelScreenShot");
    view->addSeparator();
    menuItem(view, "actVSearchBar", "検索パネルを表示(&U)");
    menuItem(view, "actVEditor", "編集パネルを表示(&T)");
    menuItem(view, "actVInfoPane", "情報パネルを表示(&X)");
    view->addSeparator();
    menuItem(view, "actVCommand");
    menuItem(view, "actVSoftwarelist", "ソフトウェアリストを表示(&W)");
    menuItem(view, "actTreeList", "ツリーリスト表示(&V)");

    QMenu *options = m_menuBar->addMenu(QStringLiteral("設定(&S)"));
    menuItem(options, "actOSelMAME");
    menuItem(options, "actORomDir", "ディレクトリ設定(&Z)...");
    options->addSeparator();
    menuItem(options, "actOUpdateRes", "ゲームリスト更新(&U)...");
    menuItem(options, "actFHttp", "クラウドファイル更新(&V)...");
    options->addSeparator();
    QMenu *joy = options->addMenu(QStringLiteral("ジョイスティックで選択(&W)"));
    menuItem(joy, "actJoySelect", "使用する(&Z)");
    menuItem(joy, "actOJoyPOV");
    menuItem(options, "actOUseAltExe", "終了時コマンドプロンプトを残す(&X)");
    options->addSeparator();
    menuItem(options, "actOAbout", "このソフトについて(&Y)...");

    QMenu *favorites = m_menuBar->addMenu(QStringLiteral("お気に入り(&A)"));
    menuItem(favorites, "actFavoriteAdd", "お気に入りに追加(&Y)");
    menuItem(favorites, "actFavOpen", "お気に入りの編集(&Z)...");
    favorites->addSeparator();

    // findChildren reaches every menu and submenu made so far under the menu bar, so each one
    // refreshes the action states as it opens.
    for (QMenu *m : m_menuBar->findChildren<QMenu *>())
        connect(m, &QMenu::aboutToShow, this, &TForm1::updateActions);

    // Context menus.
    auto deleteMenu = [this](QMenu *parent) {
        QMenu *del = parent->addMenu(QStringLiteral("設定ファイル削除"));
        del->menuAction()->setObjectName(QStringLiteral("actDel_menu"));
        del->setEnabled(action("actDel")->isEnabled());
        menuItem(del, "actDelCfg");
        menuItem(del, "actDelNv", "nvramフォルダ(&2)");
        menuItem(del, "actDelAutosave");
        del->addSeparator();
        menuItem(del, "actDelAllCfg");
    };
    // The profiles submenu is created empty here and takes actRCPlayEx's enabled state at build
    // time.
    auto profilesMenu = [this](QMenu *parent) {
        QMenu *sub = parent->addMenu(QStringLiteral("他のプロファイルで起動"));
        sub->menuAction()->setObjectName(QStringLiteral("actRCPlayEx_menu"));
        sub->setEnabled(action("actRCPlayEx")->isEnabled());
    };
    // The two list menus begin alike; the game list's adds ArcadeDB and the panel toggles.
    auto listMenu = [&](const char *name, bool gameList) {
        // Each list menu is parented to the window, so it lives as long as the window does.
        auto *m = new QMenu(this);
        m->setObjectName(QString::fromLatin1(name));
        menuItem(m, "actPlay");
        m->addSeparator();
        profilesMenu(m);
        menuItem(m, "actFRec");
        m->addSeparator();
        menuItem(m, "actRRefine");
        menuItem(m, "actROpenSrc");
        menuItem(m, "actOpenTesters");
        if (gameList)
            menuItem(m, "actFArcadeDB");
        m->addSeparator();
        deleteMenu(m);
        m->addSeparator();
        menuItem(m, "actFavoriteAdd");
        if (gameList) {
            m->addSeparator();
            menuItem(m, "actVSearchBar");
            menuItem(m, "actVEditor");
            menuItem(m, "actVSoftwarelist");
        }
        return m;
    };
    // Both list menus come from the same builder, so their shared lines appear in the same order.
    PopupActionBar1 = listMenu("PopupActionBar1", true);
    PopupActionBar4 = listMenu("PopupActionBar4", false);

    // The screenshot menu opens from Panel15's right-click handler, set up in buildLayout.
    PopupActionBar2 = new QMenu(this);
    PopupActionBar2->setObjectName(QStringLiteral("PopupActionBar2"));
    menuItem(PopupActionBar2, "actKeepAspect");
    QMenu *filter2 = PopupActionBar2->addMenu(QStringLiteral("フィルタ"));
    // No captions are given, so these are the same checkable actions as in the main menu, and the
    // exclusive groups still hold.
    for (const char *name : {"actVFNearest", "actVFLinear", "actVFCubic", "actVFLanczos"})
        menuItem(filter2, name);
    QMenu *size2 = PopupActionBar2->addMenu(QStringLiteral("表示サイズ"));
    for (const char *name : {"actShotSizeNormal", "actShotSizeVertical", "actShotSizeLarge"})
        menuItem(size2, name);
    PopupActionBar2->addSeparator();
    menuItem(PopupActionBar2, "actDelScreenShot");
    PopupActionBar2->addSeparator();
    menuItem(PopupActionBar2, "actVTakeOut");

    // The search-mode menu opens from the search box's leading icon.
    PopupActionBar3 = new QMenu(this);
    PopupActionBar3->setObjectName(QStringLiteral("PopupActionBar3"));
    // The menu lists Maker before Source, unlike the order in which the actions were created.
    for (const char *name : {"actSAll", "actSDesc", "actSZip", "actSMaker", "actSSource"})
        menuItem(PopupActionBar3, name);
    // The context menus are children of the window, not of the menu bar, so the earlier loop did
    // not reach them and they connect here.
    for (QMenu *m : {PopupActionBar1, PopupActionBar2, PopupActionBar3, PopupActionBar4})
        connect(m, &QMenu::aboutToShow, this, &TForm1::updateActions);
}
