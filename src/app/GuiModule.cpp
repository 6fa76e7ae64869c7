// The module of the commands that need Qt Gui (app/GuiCommands.h). It holds its own copy
// of everything those commands use, and its version script exports only these entries, so
// nothing of the program that loads it is shared or replaced.

#include "app/GuiCommands.h"
#include "app/PictureOutput.h"
#include "app/ProcessStart.h"

extern "C" __attribute__((visibility("default"))) int vistrel_run_gui_command(int argc, char** argv) {
    vistrel::app::PrepareCommandProcess(vistrel::app::HeapUse::KeepFreed);
    return vistrel::app::RunGuiCommand(argc, argv);
}

// A picture in a format other than PNG, by Qt's image writers (app/PictureOutput.h).
extern "C" __attribute__((visibility("default"))) bool vistrel_save_picture(const vistrel::PngSource& picture,
                                                                            const std::string& path, const char* format) {
    std::string unused;
    return vistrel::SavePictureInOtherFormat(picture, path, format, unused);
}
