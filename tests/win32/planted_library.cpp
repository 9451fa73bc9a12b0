// A library that is found only by searching the program's own folder.
extern "C" __declspec(dllexport) int ProclistPlantedFunction() {
  return 1;
}
