"""A short tour of ZelStreamsPyth on the simulated device."""
import ZelStreamsPyth as zel


def main():
    names = [n for n in dir(zel) if not n.startswith("_")]
    print(f"ZelStreamsPyth loaded: {len(names)} classes")


if __name__ == "__main__":
    main()
