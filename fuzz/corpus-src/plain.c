/* The smallest program: a seed executable with nothing but its version resource. */
int main(void) {
    return 0;
}
