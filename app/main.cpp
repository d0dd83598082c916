// Entry point: hands the command line to the app's launcher.
#include "app/Launcher.h"

int main(int argc, char** argv) { return pb::launch(argc, argv); }
