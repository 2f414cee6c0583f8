#include "frame/config.h"
#include "frame/file.h"

// Process entry: everything the program does is reached from here. For now
// start-up ends once the configuration and the file layer stand.
int main()
{
    Config_Load();
    if (!File_Init()) return 1;
    File_Uninit();
    Config_Free();
    return 0;
}
