// Compiled with a precompiled header that the tests reuse (see
// PrecompiledHeaders.cmake); the program itself does nothing.
int main()
{
    return 0;
}
