// Process entry: everything the program does is reached from here.
int main()
{
    return 0;
}
