#include "CompactTesterApp.h"

lite::CCompactTesterApp theApp;

int main(int argc, char *argv[]) { return lite::AfxWinMain(argc, argv); }
