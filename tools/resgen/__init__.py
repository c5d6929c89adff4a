"""Resource generator for Vonaro: pictures, sounds, particle files and packaged songs."""
