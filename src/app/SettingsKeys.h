#pragma once

#include <QString>

// Every settings key of the program, spelled once. Users' settings files hold these names, so
// they never change. The display records' keys ("d1_width" ...) are built in DisplaysInfo.
namespace SettingsKeys {

// Main window
inline const QString Grid = QStringLiteral("grid");
inline const QString PenColor = QStringLiteral("pen_color");
inline const QString BackColor = QStringLiteral("back_color");
inline const QString Magnification = QStringLiteral("TrackBar1");
inline const QString TransparentMode = QStringLiteral("TransparentMode");
inline const QString Transparent = QStringLiteral("Transparent");
inline const QString TransparentColor = QStringLiteral("TransparentColor");
inline const QString SourceWindowVisible = QStringLiteral("src_visible");
inline const QString Cross = QStringLiteral("cbx_cross");
inline const QString Roll = QStringLiteral("cbxRoll");
inline const QString DisplaySelector = QStringLiteral("cbxDisplayNr");

// Folders of the file dialogs
inline const QString OpenFolder = QStringLiteral("open_dir");
inline const QString SavePictureFolder = QStringLiteral("save_bmp_dir");
inline const QString SaveCSourceFolder = QStringLiteral("save_c_dir");

// Settings window
inline const QString DisplayFromRam = QStringLiteral("play_from_ram");
inline const QString Port = QStringLiteral("com_port");
inline const QString Baud = QStringLiteral("baud");
inline const QString PlayOnSourceImage = QStringLiteral("mm_play_on_src_img");
inline const QString PlayOnScaledImage = QStringLiteral("mm_play_on_scaled_img");
inline const QString CrossDoubleWidth = QStringLiteral("cbxCrossDoubleWidth");
inline const QString CrossDashLine = QStringLiteral("cbxCrossDashLine");
inline const QString CrossColor = QStringLiteral("cross_color");

// New picture window
inline const QString NewPictureWidth = QStringLiteral("new_pic_width");
inline const QString NewPictureHeight = QStringLiteral("new_pic_height");

// Add Text window
inline const QString TextToAdd = QStringLiteral("text_to_add");
inline const QString TextFontSize = QStringLiteral("fsize");
inline const QString TextBold = QStringLiteral("fbold");
inline const QString TextItalic = QStringLiteral("fitalic");
inline const QString TextAntialiased = QStringLiteral("fantialias");
inline const QString TextTransparent = QStringLiteral("ftransparent");

// Movie Maker window
inline const QString MoviePlayInLoop = QStringLiteral("mm_play_in_loop");
inline const QString MoviePlayReverse = QStringLiteral("mm_play_reverse");
inline const QString MoviePause = QStringLiteral("ed_time");
inline const QString ProjectSaveFolder = QStringLiteral("proj_save_folder");
inline const QString ProjectOpenFolder = QStringLiteral("open_proj_folder");
// Where the Movie Maker last imported or exported an animated GIF.
inline const QString MovieGifFolder = QStringLiteral("mm_gif_folder");

} // namespace SettingsKeys
