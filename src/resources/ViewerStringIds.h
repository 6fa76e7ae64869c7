#pragma once
// Numbers of the texts our viewer, command line and error reports add to the string
// table (the texts themselves are in ViewerStrings.cpp, in both languages).

namespace vistrel {

inline constexpr int kStringProductName = 62000;
inline constexpr int kStringOptionNeedsValue = 62002;  // %1 option
inline constexpr int kStringUnknownLanguage = 62003;   // %1 value
inline constexpr int kStringUnknownOption = 62004;     // %1 option
inline constexpr int kStringInfoUsage = 62005;
inline constexpr int kStringNeedsLocation = 62006;     // %1 subcommand
inline constexpr int kStringBadChunkSize = 62007;      // %1 value
inline constexpr int kStringMainUsage = 62008;
inline constexpr int kStringUnknownCommand = 62009;    // %1 command
inline constexpr int kStringNoSceneRead = 62010;       // %1 file
inline constexpr int kStringRenderUsage = 62013;
inline constexpr int kStringBadSize = 62014;           // %1 value
inline constexpr int kStringCannotWrite = 62015;       // %1 path
inline constexpr int kStringRenderWritten = 62016;     // %1 path, %2 width, %3 height
inline constexpr int kStringViewUsage = 62017;
inline constexpr int kStringExportUsage = 62018;
inline constexpr int kStringExportWritten = 62019;     // %1 path

// One text per kind of stream problem, in the order of StreamProblem; %1 is the file.
inline constexpr int kStringStreamProblemFirst = 62020;

inline constexpr int kStringReportScene = 62100;       // %1 file
inline constexpr int kStringReportBounds = 62101;
inline constexpr int kStringReportView = 62102;
inline constexpr int kStringReportCameras = 62103;
inline constexpr int kStringReportCamera = 62104;
inline constexpr int kStringReportLights = 62105;
inline constexpr int kStringReportLight = 62106;
inline constexpr int kStringReportOmni = 62107;
inline constexpr int kStringReportSpot = 62108;
inline constexpr int kStringReportMaterials = 62109;
inline constexpr int kStringReportMaterial = 62110;
inline constexpr int kStringReportNoMaps = 62111;
inline constexpr int kStringReportMap = 62112;
inline constexpr int kStringReportObjects = 62113;
inline constexpr int kStringReportObject = 62114;
inline constexpr int kStringReportObjectSplits = 62115;
inline constexpr int kStringReportRefinement = 62116;
inline constexpr int kStringReportTextures = 62117;
inline constexpr int kStringReportStaticEnd = 62118;
inline constexpr int kStringReportDownloadEnd = 62119;
inline constexpr int kStringYes = 62120;
inline constexpr int kStringNo = 62121;
inline constexpr int kStringReportBytes = 62122;
inline constexpr int kStringReportGroup = 62123;
inline constexpr int kStringWatchLine = 62124;
inline constexpr int kStringReportTexture = 62125;       // %1 index, %2 name, %3 width, %4 height, %5 complete, %6 uses
inline constexpr int kStringReportTextureUse = 62126;    // %1 material, %2 map slot
inline constexpr int kStringReportTextureUnused = 62127;

// The viewer window's menus, dialogs and status bar.
inline constexpr int kStringMenuFile = 62200;
inline constexpr int kStringMenuOpen = 62201;
inline constexpr int kStringMenuOpenUrl = 62202;
inline constexpr int kStringMenuSave = 62203;
inline constexpr int kStringMenuSave3dp = 62204;
inline constexpr int kStringMenuSave3ds = 62205;
inline constexpr int kStringMenuRaytrace = 62206;
inline constexpr int kStringMenuProperties = 62207;
inline constexpr int kStringMenuQuit = 62208;
inline constexpr int kStringMenuView = 62209;
inline constexpr int kStringMenuDrawingMode = 62210;
inline constexpr int kStringMenuSmooth = 62211;
inline constexpr int kStringMenuCulling = 62212;
inline constexpr int kStringMenuDither = 62213;
inline constexpr int kStringMenuAntialias = 62214;
inline constexpr int kStringMenuHeadlight = 62215;
inline constexpr int kStringMenuTextureInterpolation = 62216;
inline constexpr int kStringMenuBackground = 62217;
inline constexpr int kStringMenuAmbient = 62218;
inline constexpr int kStringMenuResetView = 62219;
inline constexpr int kStringMenuInteraction = 62220;
inline constexpr int kStringMenuSelectionMode = 62221;
inline constexpr int kStringMenuSelectGlide = 62222;
inline constexpr int kStringMenuSelectMaterial = 62223;
inline constexpr int kStringMenuSelectPan = 62224;
inline constexpr int kStringMenuSelectMove = 62225;
inline constexpr int kStringMenuSelectLook = 62226;
inline constexpr int kStringMenuGlideDuration = 62227;
inline constexpr int kStringMenuHelp = 62228;
inline constexpr int kStringMenuAbout = 62229;
inline constexpr int kStringOpenUrlTitle = 62230;
inline constexpr int kStringOpenUrlLabel = 62231;
inline constexpr int kStringGlideTitle = 62232;
inline constexpr int kStringGlideLabel = 62233;
inline constexpr int kStringStatusDownload = 62234;
inline constexpr int kStringStatusStaticEnd = 62235;
inline constexpr int kStringStatusDownloadEnd = 62236;
inline constexpr int kStringStatusEmpty = 62237;

// A click in material selection mode: %1 material index, %2 its name.
inline constexpr int kStringMaterialPicked = 62400;

// `vistrel convert`.
inline constexpr int kStringConvertUsage = 62300;
inline constexpr int kStringConvertBadBaseFaces = 62301;   // %1 value
inline constexpr int kStringConvertBadBaseRatio = 62302;   // %1 value
inline constexpr int kStringConvertThirdFile = 62303;      // %1 argument
inline constexpr int kStringConvertBothBaseSizes = 62304;
inline constexpr int kStringConvertNeedsFiles = 62305;
inline constexpr int kStringConvertWarning = 62306;        // %1 what
inline constexpr int kStringConvertNote = 62307;           // %1 what
inline constexpr int kStringConvertBuilding = 62308;       // the progress bar's label
inline constexpr int kStringConvertSummary = 62309;        // %1 file, %2 objects, %3 faces, %4 base faces, %5 splits

// `vistrel wlm`.
inline constexpr int kStringWlmUsage = 62310;
inline constexpr int kStringWlmEncodeNeedsFiles = 62311;
inline constexpr int kStringWlmNeedsValue = 62312;         // %1 option
inline constexpr int kStringWlmBadLevels = 62313;          // %1 most levels, %2 value
inline constexpr int kStringWlmBadQuant = 62314;           // %1 largest factor, %2 value
inline constexpr int kStringWlmBadBase = 62315;            // %1 value
inline constexpr int kStringWlmUnknownOption = 62316;      // %1 option
inline constexpr int kStringWlmLevelsOrBase = 62317;
inline constexpr int kStringWlmNotAnImage = 62318;         // %1 file
inline constexpr int kStringWlmCannotHold = 62319;         // %1 file, %2 width, %3 height
inline constexpr int kStringWlmBaseTooManyLevels = 62320;  // %1 width, %2 height
inline constexpr int kStringWlmCannotRead = 62321;         // %1 file
inline constexpr int kStringWlmDecodeNeedsFiles = 62322;
inline constexpr int kStringWlmCannotWriteImage = 62323;   // %1 file
inline constexpr int kStringWlmInfoNeedsFile = 62324;
inline constexpr int kStringWlmInfoHeader = 62325;         // %1 file, %2 x %3 size, %4 x %5 base, %6 levels, %7 quant, %8 bytes
inline constexpr int kStringWlmInfoBaseLevel = 62326;      // %1 x %2 size, %3 L, %4 offset, %5 bytes
inline constexpr int kStringWlmInfoLevel = 62327;          // %1 level, %2 x %3, %4 %5 packed, %6 L1, %7 L2, %8 offset, %9 bytes
inline constexpr int kStringWlmMissingSubcommand = 62328;
inline constexpr int kStringWlmUnknownSubcommand = 62329;  // %1 subcommand
inline constexpr int kStringWlmRefusedInHeader = 62330;    // %1 file, %2 why, %3 byte offset
inline constexpr int kStringWlmRefusedInLevel = 62331;     // %1 file, %2 why, %3 level, %4 byte offset

// `--set name=value` and other properties set from text.
inline constexpr int kStringUnknownProperty = 62340;       // %1 name, %2 nearest known name
inline constexpr int kStringPropertyNeedsBool = 62341;     // %1 name, %2 value
inline constexpr int kStringPropertyNeedsWholeNumber = 62342; // %1 name, %2 value
inline constexpr int kStringPropertyNeedsColour = 62343;   // %1 name, %2 value
inline constexpr int kStringSetNeedsAssignment = 62344;    // %1 argument
inline constexpr int kStringPropertyOutOfRange = 62345;    // %1 name, %2 least, %3 most, %4 value
inline constexpr int kStringPropsFileUnreadable = 62346;   // %1 file
inline constexpr int kStringPropsUnknownSection = 62347;   // %1 file, %2 section
inline constexpr int kStringPropsBadEntry = 62348;         // %1 file, %2 what was wrong

// One text per kind of importer or builder report, in the order of AuthoringProblem;
// the details fill %1, %2, ...
inline constexpr int kStringAuthoringProblemFirst = 62360;

// Map images the converter could not turn into WLM files.
inline constexpr int kStringMapImageUnreadable = 62390;   // %1 file
inline constexpr int kStringMapFolderUncreatable = 62391; // %1 folder
inline constexpr int kStringMapImageUnwritable = 62392;   // %1 file, %2 why

// More of `vistrel convert`: its model options and the summed-up notes.
inline constexpr int kStringConvertBadUp = 62420;          // %1 value
inline constexpr int kStringConvertBadCamera = 62421;      // %1 value
inline constexpr int kStringConvertBadCrease = 62422;      // %1 value
inline constexpr int kStringConvertMoreLikeIt = 62423;     // %1 the first report, %2 how many more
inline constexpr int kStringConvertingModel = 62424;       // the progress bar's label when a command opens a model
inline constexpr int kStringOpenedModel = 62425;           // %1 file, %2 objects, %3 faces
inline constexpr int kStringConvertingProgress = 62426;    // %1 file, %2 percent (the viewer's status bar)

// `vistrel raytrace`.
inline constexpr int kStringRaytraceUsage = 62800;
inline constexpr int kStringRaytraceBadNumber = 62801;     // %1 option, %2 value, %3 least, %4 most
inline constexpr int kStringRaytraceBadAntialias = 62802;  // %1 value
inline constexpr int kStringRaytraceBadOutput = 62803;     // %1 path
inline constexpr int kStringRaytraceNoMemory = 62804;      // %1 width, %2 height
inline constexpr int kStringRaytraceCancelled = 62805;     // %1 path, %2 width, %3 height
inline constexpr int kStringRaytraceWritten = 62806;       // %1 path, %2 width, %3 height, %4 elapsed
inline constexpr int kStringRaytraceBadSize = 62807;       // %1 value
inline constexpr int kStringRaytraceNoOctreeMemory = 63540; // %1 faces

// Why a WLM file, or an image given to the WLM encoder, was refused: one text per kind, in
// the order of WlmProblem (62500 .. 62558); the details fill %1, %2, ...
inline constexpr int kStringWlmProblemFirst = 62500;

// Why a map name was refused: one text per kind, in the order of MapNameProblem.
inline constexpr int kStringMapNameProblemFirst = 62600;

// Texture files a save could not write beside the scene.
inline constexpr int kStringTextureNotWritten = 62650;   // %1 file, %2 why
inline constexpr int kStringTextureExistsOther = 62651;  // %1 file
inline constexpr int kStringTextureIncomplete = 62652;   // %1 file

// Why a transfer failed, as the download's own error text.
inline constexpr int kStringDownloadNoAnswer = 62660;    // %1 seconds
inline constexpr int kStringDownloadStalled = 62661;     // %1 seconds
inline constexpr int kStringUnsupportedScheme = 62662;   // %1 scheme
inline constexpr int kStringDownloadHttpStatus = 62663;  // %1 status code, %2 reason phrase
inline constexpr int kStringDownloadOutOfMemory = 62664;

// The commands' download options and what they say of a scene that did not arrive whole.
inline constexpr int kStringBadDownloadOption = 62670;   // %1 option, %2 value, %3 largest
inline constexpr int kStringRenderIncomplete = 62671;    // %1 picture
inline constexpr int kStringExportIncomplete = 62672;    // %1 file
inline constexpr int kStringExportPartial = 62673;       // %1 path
inline constexpr int kStringExportTexturesMissing = 62674; // %1 path, %2 count

// The viewer's download setting.
inline constexpr int kStringMenuDownloadTimeout = 62680;
inline constexpr int kStringDownloadTimeoutTitle = 62681;
inline constexpr int kStringDownloadTimeoutLabel = 62682;
inline constexpr int kStringStatusDownloadEndWithProblems = 62683; // %1 count, %2 the last problem
inline constexpr int kStringViewNoDisplay = 62684;
inline constexpr int kStringMenuSelectOrbit = 62685;
inline constexpr int kStringNeedsOutput = 62686;        // %1 subcommand
inline constexpr int kStringPropertyHelpHeading = 62687;
inline constexpr int kStringPropertyHelpDefault = 62688; // %1 default
inline constexpr int kStringPropertyHelpPolymode = 62689;
inline constexpr int kStringPropertyHelpSelectionMode = 62690;
inline constexpr int kStringWlmAlphaDropped = 62691;   // %1 image
inline constexpr int kStringStatusNoSuchFile = 62692;  // %1 path
inline constexpr int kStringWindowTitle = 62693;       // %1 file name
inline constexpr int kStringStatusOpening = 62694;     // %1 location
inline constexpr int kStringMenuModePoints = 62695;
inline constexpr int kStringMenuModeWireframe = 62696;
inline constexpr int kStringMenuModeShaded = 62697;
inline constexpr int kStringMenuModeTextured = 62698;
inline constexpr int kStringFilterModels = 62699;

// Saving: a texture name a save refuses, and names a 3DS save refuses.
inline constexpr int kStringFilterAllFiles = 62705;
inline constexpr int kStringTextureUnsafeName = 62700;    // %1 map file name, %2 why
inline constexpr int kStringSave3dsNeedsExtension = 62703; // %1 path
inline constexpr int kStringExportNeedsExtension = 62704;  // %1 path

// The RayTrace dialog and the Image View.
inline constexpr int kStringDialogNeedsInteger = 62900;  // %1 least, %2 most
inline constexpr int kStringRenderNoPicture = 62901;     // %1 width, %2 height

// `vistrel view --call`.
inline constexpr int kStringCallUnknown = 62910;         // %1 method, %2 the nearest known one
inline constexpr int kStringCallTakesNoArgument = 62911; // %1 method
inline constexpr int kStringCallFailed = 62912;          // %1 the call as given
inline constexpr int kStringCallNotRun = 62913;

// The Materials dialog: the menu item that opens it, and why a file chosen as a map was
// refused (one text per kind, in the order of MapChoiceProblem; %1 the chosen file,
// %2 the scene's folder, %3 why the map-name rules refuse the name).
inline constexpr int kStringMenuMaterials = 62850;
inline constexpr int kStringMapChoiceProblemFirst = 62860;

// `vistrel thumbnail`.
inline constexpr int kStringThumbnailUsage = 63000;
inline constexpr int kStringThumbnailArguments = 63001;
inline constexpr int kStringThumbnailBadSize = 63002;  // %1 value, %2 smallest, %3 largest
inline constexpr int kStringThumbnailTooSlow = 63003;  // %1 file, %2 seconds
inline constexpr int kStringThumbnailGaveUp = 63004;   // %1 file, %2 seconds

// Inputs and outputs checked before a command starts.
inline constexpr int kStringNoSuchInputFile = 63400; // %1 path
inline constexpr int kStringOutputFolderMissing = 63401; // %1 output, %2 its folder
inline constexpr int kStringOutputIsFolder = 63402;      // %1 output

// Drawing when the off-screen renderer's library cannot be loaded.
inline constexpr int kStringRendererNotLoaded = 63560; // %1 the loader's reason, naming the file

// The commands that need Qt Gui live in a module the command loads for them.
inline constexpr int kStringGuiModuleNotLoaded = 63760; // %1 command, %2 the loader's reason, naming the file
// The model converter lives in a module of its own too.
inline constexpr int kStringConverterNotLoaded = 63761; // %1 model file, %2 the loader's reason, naming the file

} // namespace vistrel
