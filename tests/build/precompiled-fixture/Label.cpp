// Returns a fixed count of two lines, using no framework header.
int labelLines()
{
    return 2;
}
