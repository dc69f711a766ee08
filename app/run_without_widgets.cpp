// Linked with the whole run library and without the widget library: the
// build fails when the update logic reaches for a widget.
int main()
{
    return 0;
}
